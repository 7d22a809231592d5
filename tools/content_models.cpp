// The demo installation's models, made from simple shapes with colour materials.
#include "tools/content_models.h"

#include <array>
#include <string>

#include "tools/content_art.h"
#include "tools/cr_writer.h"
#include "tools/pak_writer.h"
#include "tools/pib_writer.h"

namespace {

constexpr int32_t FOOT = 8192;  // model units

uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (b << 16); }

PAKW_MATERIAL colour(uint32_t value, uint8_t frames = 0) {
  PAKW_MATERIAL m;
  m.colour = value;
  m.frames = frames;
  return m;
}

KVFW_ENTRY entry(const std::string& name, const PAKW_MODEL& model) { return {name, pakw_Build(model)}; }

// A cube of the given half side in feet, coloured.
PAKW_MODEL cube(const std::string& name, double half_feet, uint32_t value) {
  PAKW_MESH mesh;
  mesh.materials.push_back(colour(value));
  int32_t h = static_cast<int32_t>(half_feet * FOOT);
  pakw_AddBox(&mesh, {-h, -h, -h}, {h, h, h}, 0);
  return pakw_SingleMesh(name, mesh);
}

// An animated effect: a cube whose faces step through frame materials (frames a power of two).
PAKW_MODEL effect(const std::string& name, double half_feet, uint8_t frames, uint32_t first, uint32_t last) {
  PAKW_MESH mesh;
  for (uint8_t f = 0; f < frames; ++f) {
    auto mix = [&](int shift) {
      uint32_t a = first >> shift & 0xFF, b = last >> shift & 0xFF;
      return static_cast<uint8_t>(frames > 1 ? a + (int32_t(b) - int32_t(a)) * f / (frames - 1) : a);
    };
    mesh.materials.push_back(colour(rgb(mix(0), mix(8), mix(16)), frames));
  }
  int32_t h = static_cast<int32_t>(half_feet * FOOT);
  pakw_AddBox(&mesh, {-h, -h, -h}, {h, h, h}, 0);
  PAKW_MODEL model = pakw_SingleMesh(name, mesh);
  model.animation_type = 0;
  return model;
}

// The sun or the moon: a flat square facing the viewer (the sky draws it in the view's axes), lit by itself, whose
// frames 1 to 3 are the lens flare's sprites, blended half into what lies behind them.
PAKW_MODEL sky_body(const std::string& name, double half_feet, uint32_t body, const std::array<uint32_t, 3>& flare) {
  constexpr uint16_t kBlend = 0x200;  // the rasteriser's 50 % blend
  constexpr uint8_t kOwnLight = 128;  // a fixed shade of 16.0: drawn as coloured, whatever the sun's direction
  PAKW_MESH mesh;
  PAKW_MATERIAL m = colour(body, 4);
  m.light = kOwnLight;
  mesh.materials.push_back(m);
  for (uint32_t c : flare) {
    m = colour(c, 4);
    m.light = kOwnLight;
    m.flags = kBlend;
    mesh.materials.push_back(m);
  }
  int32_t h = static_cast<int32_t>(half_feet * FOOT);
  int32_t thin = FOOT / 8;
  pakw_AddBox(&mesh, {-h, -thin, -h}, {h, thin, h}, 0);
  PAKW_MODEL model = pakw_SingleMesh(name, mesh);
  model.animation_type = 0;
  return model;
}

// A box from corner to corner in feet, in the file's axes (x right, y forward, z up).
void box(PAKW_MESH* mesh, double x0, double y0, double z0, double x1, double y1, double z1, uint32_t material) {
  auto u = [](double feet) { return static_cast<int32_t>(feet * FOOT); };
  pakw_AddBox(mesh, {u(x0), u(y0), u(z0)}, {u(x1), u(y1), u(z1)}, material);
}

// A flat swept panel: root chord from (x0, y_root_back..y_root_front), tip chord at x1.
void panel(PAKW_MESH* mesh, double x0, double root_back, double root_front, double x1, double tip_back,
           double tip_front, double z, double thick, uint32_t material) {
  auto u = [](double feet) { return static_cast<int32_t>(feet * FOOT); };
  double zl = z - thick / 2, zh = z + thick / 2;
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(root_back, tip_back);
    std::swap(root_front, tip_front);
  }
  pakw_AddHexahedron(mesh,
                     {PAKW_XYZ{u(x0), u(root_back), u(zl)},
                      {u(x1), u(tip_back), u(zl)},
                      {u(x1), u(tip_front), u(zl)},
                      {u(x0), u(root_front), u(zl)},
                      {u(x0), u(root_back), u(zh)},
                      {u(x1), u(tip_back), u(zh)},
                      {u(x1), u(tip_front), u(zh)},
                      {u(x0), u(root_front), u(zh)}},
                     material);
}

// A vertical fin in the plane x = x0.
void fin(PAKW_MESH* mesh, double x0, double root_back, double root_front, double z0, double tip_back, double tip_front,
         double z1, double thick, uint32_t material) {
  auto u = [](double feet) { return static_cast<int32_t>(feet * FOOT); };
  double xl = x0 - thick / 2, xh = x0 + thick / 2;
  pakw_AddHexahedron(mesh,
                     {PAKW_XYZ{u(xl), u(root_back), u(z0)},
                      {u(xh), u(root_back), u(z0)},
                      {u(xh), u(root_front), u(z0)},
                      {u(xl), u(root_front), u(z0)},
                      {u(xl), u(tip_back), u(z1)},
                      {u(xh), u(tip_back), u(z1)},
                      {u(xh), u(tip_front), u(z1)},
                      {u(xl), u(tip_front), u(z1)}},
                     material);
}

// The fuselage: a tapering body with a pointed nose, in feet along y (forward).
void fuselage(PAKW_MESH* mesh, uint32_t material) {
  auto u = [](double feet) { return static_cast<int32_t>(feet * FOOT); };
  // Sections (y, half width, bottom, top); the nose closes to a point.
  const double s[][4] = {
      {-24, 2.2, -1.6, 1.6}, {-10, 2.6, -2.0, 2.0}, {8, 2.2, -1.8, 1.8}, {16, 1.2, -1.0, 1.0}, {24, 0.05, -0.05, 0.05}};
  for (int i = 0; i + 1 < 5; ++i) {
    const double* a = s[i];
    const double* b = s[i + 1];
    pakw_AddHexahedron(mesh,
                       {PAKW_XYZ{u(-a[1]), u(a[0]), u(a[2])},
                        {u(a[1]), u(a[0]), u(a[2])},
                        {u(b[1]), u(b[0]), u(b[2])},
                        {u(-b[1]), u(b[0]), u(b[2])},
                        {u(-a[1]), u(a[0]), u(a[3])},
                        {u(a[1]), u(a[0]), u(a[3])},
                        {u(b[1]), u(b[0]), u(b[3])},
                        {u(-b[1]), u(b[0]), u(b[3])}},
                       material);
  }
}

struct NamedPart {
  const char* name;
  double x, y, z;  // pivot in feet
};

// The player's aircraft: a jet fighter with its moving surfaces, gear and mount points as named parts.
std::vector<KVFW_ENTRY> aircraft() {
  enum : uint32_t { GREY, DARK, GLASS, TYRE, HEAT, RACK };
  std::vector<PAKW_MATERIAL> materials = {colour(rgb(150, 156, 164)), colour(rgb(70, 74, 82)),
                                          colour(rgb(40, 70, 110)),   colour(rgb(20, 20, 20)),
                                          colour(rgb(255, 140, 40)),  colour(rgb(90, 90, 90))};
  PAKW_MODEL model;
  model.name = "Zephr Corvex";
  model.animation_type = 0;
  model.size = 28 * FOOT;
  model.base_height = 5 * FOOT;

  PAKW_MESH body;
  body.materials = materials;
  fuselage(&body, GREY);
  panel(&body, 2.0, -14, 4, 17, -12, -8, -0.4, 0.4, GREY);    // right wing
  panel(&body, -2.0, -14, 4, -17, -12, -8, -0.4, 0.4, GREY);  // left wing
  fin(&body, 0, -24, -14, 1.6, -25, -21, 10, 0.4, DARK);      // tail fin
  panel(&body, 1.8, -24, -18, 8, -25, -22, 0, 0.3, GREY);     // tail planes
  panel(&body, -1.8, -24, -18, -8, -25, -22, 0, 0.3, GREY);
  box(&body, -1.6, -26, -1.2, 1.6, -24, 1.2, DARK);  // exhaust nozzle
  const NamedPart parts[] = {
      {"Canopy", 0, 10, 1.8},
      {"Flap Left", -6, -13, -0.4},
      {"Flap Right", 6, -13, -0.4},
      {"Aileron Left", -13, -12, -0.4},
      {"Aileron Right", 13, -12, -0.4},
      {"Elevator Left", -5, -23.5, 0},
      {"Elevator Right", 5, -23.5, 0},
      {"Rudder", 0, -23, 6},
      {"Gear Front", 0, 14, -2},
      {"Gear Back Left", -4, -6, -2},
      {"Gear Back Right", 4, -6, -2},
      {"Brake Top", 0, -4, 2},
      {"Brake Bottom", 0, -4, -2},
      {"Pilot", 0, 10, 1.2},
      {"Vapor", 0, -26, 0},
      {"Vapor Wingtip Left", -17, -10, -0.4},
      {"Vapor Wingtip Right", 17, -10, -0.4},
      {"Exhaust", 0, -26, 0},
      {"Heat", 0, -27, 0},
      {"Chute", 0, -25, 1.5},
      {"Mount Center", 0, 0, -2.2},
      {"Mount Left Wing", -17, -10, -0.8},
      {"Mount Right Wing", 17, -10, -0.8},
      {"Mount Left Outer", -11, -8, -0.8},
      {"Mount Right Outer", 11, -8, -0.8},
      {"Mount Left Inner", -6, -6, -0.8},
      {"Mount Right Inner", 6, -6, -0.8},
      // The loadout editor's stations: the triple racks under the inner pylons, the centre and outer bottoms.
      {"Mount Left Inner Bottom", -4.5, -5, -1.8},
      {"Mount Left Inner Inner", -3.9, -5, -1.2},
      {"Mount Left Inner Outer", -5.1, -5, -1.2},
      {"Mount Right Inner Bottom", 4.5, -5, -1.8},
      {"Mount Right Inner Inner", 3.9, -5, -1.2},
      {"Mount Right Inner Outer", 5.1, -5, -1.2},
      {"Mount Left Center Bottom", -9, -7, -0.8},
      {"Mount Right Center Bottom", 9, -7, -0.8},
      {"Mount Left Outer Bottom", -14, -9, -0.8},
      {"Mount Right Outer Bottom", 14, -9, -0.8},
  };
  // Meshes of the named parts, built around their pivots (the renderer places a part at its pivot).
  auto part_mesh = [&](const NamedPart& p) {
    PAKW_MESH m;
    m.materials = materials;
    std::string n = p.name;
    if (n == "Canopy")
      panel(&m, -1.0, -3, 3, 1.0, -3, 3, 0.4, 0.8, GLASS);
    else if (n.rfind("Flap", 0) == 0 || n.rfind("Aileron", 0) == 0)
      box(&m, -2.5, -1.2, -0.15, 2.5, 0, 0.15, DARK);
    else if (n.rfind("Elevator", 0) == 0)
      box(&m, -2.5, -1.5, -0.15, 2.5, 0, 0.15, DARK);
    else if (n == "Rudder")
      box(&m, -0.15, -2, -3, 0.15, 0, 3, DARK);
    else if (n.rfind("Gear", 0) == 0)
      box(&m, -0.3, -0.8, -3, 0.3, 0.8, 0, TYRE);
    else if (n.rfind("Brake", 0) == 0)
      box(&m, -1, -2, -0.1, 1, 0, 0.1, DARK);
    else if (n == "Heat" || n == "Vapor")
      box(&m, -1.2, -4, -1.2, 1.2, 0, 1.2, HEAT);
    else
      box(&m, -0.2, -0.2, -0.2, 0.2, 0.2, 0.2, RACK);
    return m;
  };
  // The ground shadow (the coarsest level of detail, which no distance selects): the body's faces in one dark
  // colour with a light of their own, so that the sun's direction does not brighten them.
  PAKW_MESH shadow = body;
  PAKW_MATERIAL shade = colour(rgb(24, 26, 30));
  shade.light = 128;
  shadow.materials = {shade};
  for (PAKW_POLYGON& polygon : shadow.polygons) polygon.material = 0;
  model.meshes.push_back(body);
  PAKW_LOD near, far, ground;
  near.distance = 3000 * FOOT * 2;
  near.parts.push_back(PAKW_PART{});
  std::vector<PIBW_LINK> links = {{0, "Body"}};
  std::vector<PIBW_LINK> far_links = {{0, "Body"}};
  std::vector<PAKW_PART> far_mounts;
  for (const NamedPart& p : parts) {
    PAKW_MESH m = part_mesh(p);
    pakw_FitRadius(&m);
    model.meshes.push_back(m);
    model.meshes[0].points.push_back(
        {static_cast<int32_t>(p.x * FOOT), static_cast<int32_t>(p.y * FOOT), static_cast<int32_t>(p.z * FOOT)});
    PAKW_PART part;
    part.mesh = static_cast<uint32_t>(model.meshes.size() - 1);
    std::string n = p.name;
    if (n.rfind("Mount", 0) == 0 || n.rfind("Vapor", 0) == 0 || n == "Pilot" || n == "Chute" || n == "Exhaust")
      part.flags = 0x04;  // a point only: its polygons are not drawn
    if (n == "Heat") part.flags = 0x80;
    links.push_back({static_cast<uint32_t>(near.parts.size()), p.name});
    near.parts.push_back(part);
    // The far level keeps the mount points (the stations' release points), drawing none of them.
    if (n.rfind("Mount", 0) == 0) {
      far_links.push_back({static_cast<uint32_t>(far.parts.size() + 1), p.name});
      far_mounts.push_back(part);
    }
  }
  pakw_FitRadius(&model.meshes[0]);
  model.meshes[0].radius = 28 * FOOT / 2;
  // The far level of detail: the body alone.
  far.distance = 0xFFFFFFFF;
  far.parts.push_back(PAKW_PART{});
  for (const PAKW_PART& part : far_mounts) far.parts.push_back(part);
  pakw_FitRadius(&shadow);
  model.meshes.push_back(shadow);
  ground.distance = 0xFFFFFFFF;
  PAKW_PART shadow_part;
  shadow_part.mesh = static_cast<uint32_t>(model.meshes.size() - 1);
  ground.parts.push_back(shadow_part);
  model.lods = {near, far, ground};

  // The jet's own palette: the demo's palette, every entry shown (so no tint moves it), with
  // its colour maps, so that the materials' colours are matched against it when it is loaded.
  std::vector<uint8_t> palette(768);
  art_DefaultPalette(palette.data());
  std::vector<uint8_t> pixels(16 * 16);
  for (int i = 0; i < 256; ++i) pixels[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> colour_map = crw_BuildColourMap(palette.data());
  return {entry("zephr_b.pak", model),
          {"zephr_b.PIB", pibw_Build({{0, links}, {1, far_links}})},
          {"zephr_b.PAL", pakw_BuildPcx(16, 16, pixels, palette)},
          {"zephr_b.CR1", colour_map},
          {"zephr_b.CR2", colour_map}};
}

// The mount rack used on empty mounts: a slim pylon.
PAKW_MODEL rack() {
  PAKW_MESH m;
  m.materials.push_back(colour(rgb(90, 90, 90)));
  box(&m, -0.25, -3, -0.8, 0.25, 3, 0, 0);
  return pakw_SingleMesh("zepmount", m);
}

// A store hanging under its station: a body along y (forward) of the given length and radius in feet, its top at
// the station's point, with the look of its kind.
enum StoreKind { MISSILE, BOMB, POD, ROUND };
PAKW_MODEL store(const std::string& name, StoreKind kind, double length, double radius) {
  // Colours the pictures tell from the jet's greys: red missiles, yellow bombs, cyan tanks.
  static const uint32_t kColours[] = {rgb(220, 40, 40), rgb(230, 200, 30), rgb(40, 200, 220), rgb(230, 230, 230)};
  PAKW_MESH m;
  m.materials.push_back(colour(kColours[kind]));
  m.materials.push_back(colour(rgb(40, 40, 44)));
  const double h = length / 2, r = radius, z = -radius;
  auto u = [](double feet) { return static_cast<int32_t>(feet * FOOT); };
  if (kind == ROUND) {
    box(&m, -r, -h, -r, r, h, r, 0);
  } else {
    double nose = kind == POD ? 0.3 * length : (kind == BOMB ? 0.2 * length : 0.1 * length);
    box(&m, -r, -h, z - r, r, h - nose, z + r, 0);
    // The nose closes to a small tip.
    double t = r * 0.2;
    pakw_AddHexahedron(&m,
                       {PAKW_XYZ{u(-r), u(h - nose), u(z - r)},
                        {u(r), u(h - nose), u(z - r)},
                        {u(t), u(h), u(z - t)},
                        {u(-t), u(h), u(z - t)},
                        {u(-r), u(h - nose), u(z + r)},
                        {u(r), u(h - nose), u(z + r)},
                        {u(t), u(h), u(z + t)},
                        {u(-t), u(h), u(z + t)}},
                       0);
    if (kind != POD) {
      // A cross of tail fins.
      double span = kind == BOMB ? 1.8 * r : 2.4 * r, chord = kind == BOMB ? 0.15 * length : 0.12 * length;
      box(&m, -span, -h, z - 0.04, span, -h + chord, z + 0.04, 1);
      box(&m, -0.04, -h, z - span, 0.04, -h + chord, z + span, 1);
    }
  }
  pakw_FitRadius(&m);
  return pakw_SingleMesh(name, m);
}

// The flight and mount models of the weapon types, near each store's size.
void stores(std::vector<KVFW_ENTRY>* out) {
  struct Store {
    const char* name;
    StoreKind kind;
    double length, radius;  // feet
  };
  static const Store kStores[] = {
      {"bullet", ROUND, 0.2, 0.05},   {"sidewind", MISSILE, 9.5, 0.21}, {"amraam", MISSILE, 12, 0.29},
      {"alamo", MISSILE, 13, 0.3},    {"aphid", MISSILE, 7, 0.2},       {"archer", MISSILE, 9.5, 0.28},
      {"adder", MISSILE, 12, 0.3},    {"maverick", MISSILE, 8.2, 0.5},  {"harp", MISSILE, 12.6, 0.56},
      {"harm", MISSILE, 13.7, 0.42},  {"karen", MISSILE, 12.5, 0.45},   {"kegler", MISSILE, 12.5, 0.45},
      {"kedgel", MISSILE, 12.7, 0.6}, {"kedget", MISSILE, 12.7, 0.6},   {"krypton", MISSILE, 15.7, 0.6},
      {"jdam", BOMB, 7, 0.45},        {"jdam10", BOMB, 10, 0.6},        {"jdam20", BOMB, 12.7, 0.9},
      {"gbu82", BOMB, 7, 0.45},       {"gbu83", BOMB, 9.8, 0.6},        {"gbu84", BOMB, 12.7, 0.9},
      {"rockeye", BOMB, 7.6, 0.55},   {"kab50", BOMB, 10, 0.7},         {"fab25", BOMB, 7.5, 0.7},
      {"fab50", BOMB, 8, 0.9},        {"fuel_c", POD, 12, 0.9},         {"fp300", POD, 13, 1.0},
      {"fuel370", POD, 14, 1.1},      {"fp396", POD, 15, 1.1},          {"fuel600", POD, 17, 1.3},
  };
  for (const Store& s : kStores)
    out->push_back(entry(std::string(s.name) + ".pak", store(s.name, s.kind, s.length, s.radius)));
}

// A large flying wing for missing dynamic models.
PAKW_MODEL flying_wing() {
  PAKW_MESH m;
  m.materials.push_back(colour(rgb(60, 60, 66)));
  panel(&m, 0, -20, 10, 40, -24, -18, 0, 2, 0);
  panel(&m, 0, -20, 10, -40, -24, -18, 0, 2, 0);
  PAKW_MODEL model = pakw_SingleMesh("B2", m);
  model.size = 40 * FOOT;
  return model;
}

// A block from its centre and half sizes in feet (file axes, z up); sway moves its bottom four
// corners by (x, y) feet, so that limbs swing about their tops.
void block(PAKW_MESH* mesh, double cx, double cy, double cz, double hx, double hy, double hz, uint32_t material,
           double sway_x = 0, double sway_y = 0) {
  auto at = [](double feet) { return static_cast<int32_t>(feet * FOOT); };
  std::array<PAKW_XYZ, 8> c;
  for (int i = 0; i < 8; ++i) {
    double x = (i == 1 || i == 2 || i == 5 || i == 6) ? hx : -hx;
    double y = (i == 2 || i == 3 || i == 6 || i == 7) ? hy : -hy;
    bool top = i >= 4;
    c[i] = {at(cx + x + (top ? 0 : sway_x)), at(cy + y + (top ? 0 : sway_y)), at(cz + (top ? hz : -hz))};
  }
  pakw_AddHexahedron(mesh, c, material);
}

// The pilot: torso, head, arms and legs; swing 0 sits still, 1 swings the arms and legs apart.
void pilot(PAKW_MESH* mesh, double swing, uint32_t material) {
  block(mesh, 0, 0, 0.5, 0.6, 0.4, 0.9, material);
  block(mesh, 0, 0, 1.8, 0.3, 0.3, 0.3, material);
  for (int side : {-1, 1}) {
    block(mesh, 0.9 * side, 0, 0.6, 0.2, 0.2, 0.7, material, 0.5 * swing * side, 0.8 * swing * side);
    block(mesh, 0.3 * side, 0, -1.0, 0.25, 0.25, 0.9, material, 0, -1.0 * swing * side);
  }
}

PAKW_MODEL pilot_model(const std::string& name, double swing) {
  PAKW_MESH mesh;
  mesh.materials.push_back(colour(rgb(70, 90, 60)));
  pilot(&mesh, swing, 0);
  pakw_FitRadius(&mesh);
  return pakw_SingleMesh(name, mesh);
}

// Canopy frame 1 to 9 with the pilot under it: the packed bundle, the opening, the open dome
// (3 and 4 breathe), the collapse, and the canopy folded flat on the ground (8 and 9).
PAKW_MODEL canopy_model(const std::string& name, int frame) {
  static const double kShape[9][4] = {{2.4, 0.4, 0.3, 0.3},  {3.5, 0.8, 0.6, 1.0}, {12, 6, 4, 1.2},
                                      {12.5, 6.5, 4.5, 1.0}, {8, 5, 4, 0.8},       {4, 5, 4, 0.6},
                                      {1.5, 5.5, 4, 0.3},    {0.4, 6, 4, 0.15},    {0.2, 6.2, 4.2, 0.1}};
  const double* k = kShape[frame - 1];
  PAKW_MESH mesh;
  mesh.materials.push_back(colour(rgb(70, 90, 60)));
  mesh.materials.push_back(colour(rgb(235, 120, 40)));
  pilot(&mesh, 0.3, 0);
  block(&mesh, 0, 0, k[0], k[1], k[2], k[3], 1);
  pakw_FitRadius(&mesh);
  return pakw_SingleMesh(name, mesh);
}

// The ejection seat, the pilot's poses, the parachute frames and the landed splat of one set.
void seat_set(std::vector<KVFW_ENTRY>* out, const std::string& seat, const std::string& parh, const std::string& par,
              const std::string& splat) {
  out->push_back(entry(seat + ".pak", cube(seat, 1.5, rgb(40, 40, 40))));
  out->push_back(entry(parh + "00a.pak", pilot_model(parh + "00a", 0)));
  out->push_back(entry(parh + "00b.pak", pilot_model(parh + "00b", 1)));
  for (int i = 1; i <= 9; ++i) {
    std::string name = par + "0" + std::to_string(i);
    out->push_back(entry(name + ".pak", canopy_model(name, i)));
  }
  PAKW_MESH mark;
  mark.materials.push_back(colour(rgb(150, 0, 0)));
  block(&mark, 0, 0, 0.05, 2.5, 2.0, 0.05, 0);
  pakw_FitRadius(&mark);
  out->push_back(entry(splat + ".pak", pakw_SingleMesh(splat, mark)));
}

}  // namespace

std::vector<KVFW_ENTRY> content_CommonModels() {
  std::vector<KVFW_ENTRY> out;
  out.push_back(entry("boo.pak", cube("boo", 4, rgb(255, 0, 255))));
  out.push_back(entry("paper.pak", cube("paper", 0.5, rgb(240, 240, 230))));
  for (int i = 1; i <= 4; ++i)
    out.push_back(entry("husk" + std::to_string(i) + ".pak", cube("husk" + std::to_string(i), 4 + i, rgb(40, 34, 30))));
  out.push_back(entry("flak.pak", effect("flak", 6, 4, rgb(90, 90, 90), rgb(30, 30, 30))));
  out.push_back(entry("ex1.pak", effect("ex1", 20, 4, rgb(255, 240, 120), rgb(120, 30, 0))));
  out.push_back(entry("ex2.pak", effect("ex2", 8, 4, rgb(255, 255, 200), rgb(255, 120, 0))));
  out.push_back(entry("ex4.pak", effect("ex4", 30, 4, rgb(255, 220, 100), rgb(100, 20, 0))));
  out.push_back(entry("ex5.pak", effect("ex5", 12, 4, rgb(255, 200, 80), rgb(80, 20, 0))));
  out.push_back(entry("ex6.pak", effect("ex6", 16, 4, rgb(255, 180, 60), rgb(60, 20, 10))));
  out.push_back(entry("debris.pak", effect("debris", 1, 4, rgb(60, 60, 60), rgb(30, 25, 20))));
  out.push_back(entry("strail.pak", effect("strail", 2, 4, rgb(200, 200, 200), rgb(120, 120, 120))));
  out.push_back(entry("fsmoke.pak", effect("fsmoke", 6, 4, rgb(110, 110, 110), rgb(40, 40, 40))));
  out.push_back(entry("chaff.pak", effect("chaff", 1, 4, rgb(220, 220, 230), rgb(120, 120, 130))));
  out.push_back(entry("flare.pak", effect("flare", 1, 4, rgb(255, 255, 220), rgb(255, 160, 40))));
  out.push_back(entry("flames.pak", effect("flames", 6, 4, rgb(255, 200, 40), rgb(200, 40, 0))));
  for (const char* s : {"splash1", "splash2", "splash3"})
    out.push_back(entry(std::string(s) + ".pak", effect(s, 10, 4, rgb(230, 240, 255), rgb(120, 150, 190))));
  seat_set(&out, "gseat", "gparh", "gpar_h", "gsplat");
  seat_set(&out, "zseat", "zparh", "zpar_h", "zsplat");
  // Drawn at 12 times their size 28,000 ft away: the sun about a degree across, the moon a little less.
  out.push_back(entry("sun.pak", sky_body("sun", 25, rgb(255, 250, 210),
                                          {rgb(255, 200, 120), rgb(160, 200, 255), rgb(255, 240, 180)})));
  out.push_back(entry("moon.pak", sky_body("moon", 20, rgb(210, 215, 230),
                                           {rgb(120, 130, 160), rgb(100, 110, 150), rgb(140, 150, 170)})));
  out.push_back(entry("B2.PAK", flying_wing()));
  stores(&out);
  return out;
}

std::vector<KVFW_ENTRY> content_ProductModels() {
  std::vector<KVFW_ENTRY> out = aircraft();
  out.push_back(entry("zepmount.pak", rack()));
  return out;
}
