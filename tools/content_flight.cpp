// The demo installation's flight content: the first quick mission over the second region's airfield, the cockpit
// and glass with their camera points, the chute shapes, the tower and hangar, the cursors and the loading picture.
#include "tools/content_flight.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "tools/content_art.h"
#include "tools/content_cockpit.h"
#include "tools/cr_writer.h"
#include "tools/orf_writer.h"
#include "tools/pak_writer.h"
#include "tools/pib_writer.h"
#include "tools/terrain_art.h"

namespace {

constexpr int32_t kModelFoot = 8192;  // model units
constexpr int32_t kWorldFoot = 4096;  // world units
constexpr int32_t kBlock = 1 << 25;   // world units of a terrain block

uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (b << 16); }

PAKW_MATERIAL colour(uint32_t value) {
  PAKW_MATERIAL m;
  m.colour = value;
  return m;
}

int32_t feet(double f) { return static_cast<int32_t>(f * kModelFoot); }

void box(PAKW_MESH* mesh, double x0, double y0, double z0, double x1, double y1, double z1, uint32_t material) {
  pakw_AddBox(mesh, {feet(x0), feet(y0), feet(z0)}, {feet(x1), feet(y1), feet(z1)}, material);
}

KVFW_ENTRY model_entry(const std::string& file, const PAKW_MODEL& model) { return {file, pakw_Build(model)}; }

// The camera points of the cockpit, in feet (x right, y backward, z up: the pilot looks along -y), in point-number
// order; the panel eye points sit a little behind the pilot's, looking at the panel ahead.
struct CameraPoint {
  const char* name;
  double x, y, z;
};
const CameraPoint kCameraPoints[] = {
    {"Camera POV", 0, 0, 3.0},
    {"Camera Hud", 0, 1.2, 3.2},
    {"Camera Panel Upper Left", -0.8, 0.4, 2.6},
    {"Camera Panel Upper Center", 0, 0.4, 2.6},
    {"Camera Panel Upper Right", 0.8, 0.4, 2.6},
    {"Camera Panel Center Left", -0.8, 0.4, 2.2},
    {"Camera Panel Center Center", 0, 0.4, 2.2},
    {"Camera Panel Center Right", 0.8, 0.4, 2.2},
    {"Camera Panel Lower Left", -0.8, 0.4, 1.8},
    {"Camera Panel Lower Center", 0, 0.4, 1.8},
    {"Camera Panel Lower Right", 0.8, 0.4, 1.8},
    {"Camera Hand Left", -0.9, -0.2, 1.6},
    {"Camera Hand Right", 0.9, -0.2, 1.6},
    {"Camera Lap", 0, -0.2, 1.4},
    {"Camera Over Shoulder Left", -0.6, -1.2, 3.4},
    {"Camera Over Shoulder Right", 0.6, -1.2, 3.4},
    {"Camera Over Hud", 0, 0.6, 3.6},
    {"Camera Up", 0, 0, 3.4},
    {"Camera Left", -0.4, 0, 3.0},
    {"Camera Right", 0.4, 0, 3.0},
};

// A textured quad facing the pilot (towards +y) between two corners at depth y, in feet.
void face_quad(PAKW_MESH* mesh, double x0, double z0, double x1, double z1, double y, uint32_t material) {
  const uint32_t first = static_cast<uint32_t>(mesh->vertices.size());
  const uint32_t normal = static_cast<uint32_t>(mesh->normals.size());
  mesh->normals.push_back({0, 65536, 0});
  constexpr int32_t kEdge = 0xffff;
  mesh->vertices.push_back({{feet(x1), feet(y), feet(z0)}, kEdge, kEdge});
  mesh->vertices.push_back({{feet(x0), feet(y), feet(z0)}, 0, kEdge});
  mesh->vertices.push_back({{feet(x0), feet(y), feet(z1)}, 0, 0});
  mesh->vertices.push_back({{feet(x1), feet(y), feet(z1)}, kEdge, 0});
  mesh->polygons.push_back({material, {first, first + 1, first + 2}, {normal, normal, normal}});
  mesh->polygons.push_back({material, {first, first + 2, first + 3}, {normal, normal, normal}});
}

PAKW_MATERIAL picture_material(const std::string& name) {
  PAKW_MATERIAL m;
  m.name = name;
  m.flags = 0x0008;  // textured
  m.light = 0x80;    // fixed light: drawn as stored
  return m;
}

// The instrument faces a little before the panel's rear face (far enough for the painter's sort to draw them over
// it), three rows of seven where the panel eye points look, and the
// combiner glass above the panel textured with the HUD glass's picture.
void instrument_faces(PAKW_MESH* mesh, bool night) {
  const int32_t panels[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21};
  int32_t slot = 0;
  for (int32_t panel : panels) {
    const uint32_t material = static_cast<uint32_t>(mesh->materials.size());
    mesh->materials.push_back(picture_material(content_CockpitPanelName(panel, night)));
    const int32_t column = slot % 7, row = slot / 7;
    const double x0 = -1.36 + column * 0.39, z1 = 2.78 - row * 0.45;
    face_quad(mesh, x0, z1 - 0.37, x0 + (panel == 20 ? 0.74 : 0.37), z1, -0.52, material);
    slot += panel == 20 ? 2 : 1;
  }
  const uint32_t glass = static_cast<uint32_t>(mesh->materials.size());
  mesh->materials.push_back(picture_material(content_CockpitPanelName(2, night)));
  face_quad(mesh, -0.3, 2.85, 0.3, 3.05, -0.9, glass);
}

// A cockpit shell: the tub, the panel and the seat, with the camera points and their part information; the day and
// night cockpits carry their instrument faces and a palette of their own (with the pictures' texture palette and
// used flags), the glass its reflection picture.
std::vector<KVFW_ENTRY> cockpit(const std::string& base, uint32_t panel_colour, bool glass, bool night = false) {
  PAKW_MESH mesh;
  mesh.materials = {colour(rgb(60, 64, 70)), colour(panel_colour), colour(rgb(40, 40, 44))};
  if (glass) {
    mesh.materials[1] = picture_material("ZPHGLASB.PCX");
    box(&mesh, -1.2, -1.05, 3.0, 1.2, -1.0, 3.6, 1);  // the combiner glass
  } else {
    box(&mesh, -1.6, -3.0, 0.0, -1.4, 2.0, 2.6, 0);  // left wall
    box(&mesh, 1.4, -3.0, 0.0, 1.6, 2.0, 2.6, 0);    // right wall
    box(&mesh, -1.4, -0.8, 1.4, 1.4, -0.6, 2.8, 1);  // the instrument panel
    box(&mesh, -0.6, 0.8, 0.0, 0.6, 1.4, 2.8, 2);    // the seat
    instrument_faces(&mesh, night);
  }
  for (const CameraPoint& p : kCameraPoints) mesh.points.push_back({feet(p.x), feet(p.y), feet(p.z)});
  pakw_FitRadius(&mesh);
  PAKW_MODEL model = pakw_SingleMesh(base, mesh);
  model.size = 8 * kModelFoot;
  if (!glass) model.pictures = content_CockpitPanelPictures(night);
  std::vector<PIBW_LINK> links;
  uint32_t number = 1;
  for (const CameraPoint& p : kCameraPoints) links.push_back({number++, p.name});
  std::vector<KVFW_ENTRY> out = {model_entry(base + ".pak", model), {base + ".PIB", pibw_Build({{0, links}})}};
  if (!glass) {
    // The used flags choose the entries the gauge pictures are matched to: by day the entries the palette's
    // picture leaves unused (it shows only the greys, which no tint moves), at night those it uses (all of them).
    std::vector<uint8_t> palette(768), pixels(16 * 16);
    art_DefaultPalette(palette.data());
    for (int32_t i = 0; i < 256; ++i) pixels[i] = static_cast<uint8_t>(night ? i : 240 + i % 16);
    const std::vector<uint8_t> colour_map = crw_BuildColourMap(palette.data());
    out.push_back({base + ".PAL", pakw_BuildPcx(16, 16, pixels, palette)});
    out.push_back({base + ".CR1", colour_map});
    out.push_back({base + ".CR2", colour_map});
  }
  return out;
}

// A chute shape: every one of the nine holds one box, so all have the same vertex count.
PAKW_MODEL chute(const std::string& name, double size) {
  PAKW_MESH mesh;
  mesh.materials.push_back(colour(rgb(230, 230, 220)));
  box(&mesh, -size, -size, 0.5 * size, size, size, 1.2 * size, 0);
  pakw_FitRadius(&mesh);
  return pakw_SingleMesh(name, mesh);
}

PAKW_MODEL building(const std::string& name, double half_x, double half_y, double height, uint32_t value) {
  PAKW_MESH mesh;
  mesh.materials.push_back(colour(value));
  box(&mesh, -half_x, -half_y, 0, half_x, half_y, height, 0);
  pakw_FitRadius(&mesh);
  PAKW_MODEL model = pakw_SingleMesh(name, mesh);
  model.size = static_cast<uint32_t>(2 * (half_x > half_y ? half_x : half_y) * kModelFoot);
  return model;
}

// A cursor picture of 16 x 16 in the default palette: an arrow (1), a hand (2) or a cross (3).
std::vector<uint8_t> cursor_picture(int32_t kind) {
  std::vector<uint8_t> palette(768);
  art_DefaultPalette(palette.data());
  std::vector<uint8_t> pixels(16 * 16, 0);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      bool on = kind == 1 ? (x <= y && x < 10) : kind == 2 ? (x >= 4 && x < 12 && y >= 2) : (x == 7 || y == 7);
      if (on) pixels[y * 16 + x] = 255;
    }
  return pakw_BuildPcx(16, 16, pixels, palette);
}

ORFW_OBJECT on_ground(uint32_t x, uint32_t z, uint8_t side, uint8_t heading) {
  ORFW_OBJECT o;
  o.x = static_cast<int32_t>(x);
  o.z = static_cast<int32_t>(z);
  o.altitude = -1;
  o.side_flags = side;
  o.heading = heading;
  return o;
}

}  // namespace

const std::vector<std::string>& content_CockpitCameraNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const CameraPoint& p : kCameraPoints) out.push_back(p.name);
    return out;
  }();
  return names;
}

namespace {

// One quick mission of campaign 29 beyond the first: its region (0-based), time of day and texts.
struct QuickMission {
  uint8_t region, time_of_day;
  const char* title;
  const char* description;
  std::vector<std::pair<std::string, std::string>> lines;
};

// A waypoint 24 bytes: x, altitude, z, then 12 bytes whose last 16-bit word is 1 on the last one.
std::array<uint8_t, 24> waypoint(uint32_t x, int32_t altitude, uint32_t z, bool last) {
  std::array<uint8_t, 24> w = {};
  auto put = [&](int32_t at, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) w[size_t(at + i)] = uint8_t(v >> (8 * i));
  };
  put(0, x);
  put(4, uint32_t(altitude));
  put(8, z);
  if (last) w[22] = 1;
  return w;
}

// The default loadout: {weapon type, count, 4 bytes}.
std::array<uint8_t, 8> store(uint16_t type, uint16_t count) {
  return {uint8_t(type), uint8_t(type >> 8), uint8_t(count), uint8_t(count >> 8), 0, 0, 0, 0};
}

std::string two(int32_t n) {
  char s[8];
  std::snprintf(s, sizeof s, "%02d", n);
  return s;
}

// A mission over region's terrain art: the player's start slot on the runway threshold facing north, a
// route of four waypoints round the airfield, a friendly tower and two hangars beside the runway.
ORFW_MISSION quick_mission(int32_t number, uint8_t region, uint8_t time_of_day) {
  TARTW_REGION art;
  tartw_MakeRegion(region, &art);
  uint32_t runway_x = static_cast<uint32_t>(art.airfield_column) * kBlock + kBlock / 2;
  uint32_t runway_z = static_cast<uint32_t>(art.airfield_row) * kBlock;
  ORFW_MISSION m;
  m.mission_number = number - 1;  // one below the file's mission number
  m.region = region;
  m.time_of_day = time_of_day;
  m.text_file = "Z29M" + std::to_string(number) + ".TXT";
  m.height_map = "depth" + two(region + 1) + ".pcx";
  m.water_map = "water" + two(region + 1) + ".bmp";
  m.shadow_map = "shadow" + two(region + 1) + ".pcx";
  m.tile_set = "bmp" + two(region + 1) + ".bms";
  m.tile_map = "AKDM" + two(region + 1) + ".REF";
  m.sky = "skymono.pcx";
  m.model_names = {"tower.pak", "hangar.pak", "zephr_b.pak"};
  ORFW_OBJECT start = on_ground(runway_x, runway_z + 200 * kWorldFoot, 0x02, 0);
  start.create_kind = 1;
  start.category = 0;
  start.start_slot = 0;
  start.group = 67;  // the product's own flight group
  start.waypoint_set = 0;
  start.model_index = 2;
  m.objects.push_back(start);
  uint32_t east = runway_x + 1500u * kWorldFoot;
  ORFW_OBJECT tower = on_ground(east, runway_z + 2000u * kWorldFoot, 0x09, 192);
  tower.category = 2;
  tower.model_index = 0;
  tower.list_bits = 0x08;
  tower.static_index = 0;
  m.objects.push_back(tower);
  for (uint32_t i = 0; i < 2; ++i) {
    ORFW_OBJECT hangar = on_ground(east + 400u * kWorldFoot, runway_z + (1000u + 600u * i) * kWorldFoot, 0x09, 192);
    hangar.category = 2;
    hangar.model_index = 1;
    hangar.list_bits = 0x08;
    hangar.static_index = 1 + i;
    m.objects.push_back(hangar);
  }
  const int32_t high = 3000 * int32_t(kWorldFoot);
  const uint32_t far = 20000u * kWorldFoot;
  m.waypoint_lists = {{waypoint(runway_x, high, runway_z + far, false),
                       waypoint(runway_x + far, high, runway_z + far, false),
                       waypoint(runway_x + far, high, runway_z, false), waypoint(runway_x, high, runway_z, true)}};
  m.lists_a = {store(1, 2), store(20, 4)};
  return m;
}

// The first quick mission: the runway, its base, a parked aircraft of the player's flight, an enemy tank and
// a circuit for the start slot; its briefing lines and default loadout.
bool first_quick_mission(const QuickMission& q, std::vector<KVFW_ENTRY>* entries, std::string* error) {
  // Region byte 1: the second region's terrain art, whose runway runs north over two blocks.
  TARTW_REGION region;
  tartw_MakeRegion(1, &region);
  uint32_t runway_x = static_cast<uint32_t>(region.airfield_column) * kBlock + kBlock / 2;
  uint32_t runway_z = static_cast<uint32_t>(region.airfield_row) * kBlock;

  ORFW_MISSION m;
  m.mission_number = 0;  // one below the file's mission number
  m.region = 1;
  m.time_of_day = 1;  // day
  m.text_file = "Z29M1.TXT";
  m.height_map = "depth02.pcx";
  m.water_map = "water02.bmp";
  m.shadow_map = "shadow02.pcx";
  m.tile_set = "bmp02.bms";
  m.tile_map = "AKDM02.REF";
  m.sky = "skymono.pcx";
  m.model_names = {"tower.pak", "hangar.pak", "zephr_b.pak", "tank.pak"};

  // The player's start slot on the runway threshold, facing north along it.
  ORFW_OBJECT start = on_ground(runway_x, runway_z + 200 * kWorldFoot, 0x02, 0);
  start.create_kind = 1;
  start.category = 0;
  start.start_slot = 0;
  start.group = 67;        // the product's own flight group
  start.waypoint_set = 0;  // the circuit below
  start.model_index = 2;
  m.objects.push_back(start);
  // A friendly tower and two hangars beside the runway, in the level's object table.
  uint32_t east = runway_x + 1500u * kWorldFoot;
  ORFW_OBJECT tower = on_ground(east, runway_z + 2000u * kWorldFoot, 0x09, 192);
  tower.category = 2;
  tower.model_index = 0;
  tower.list_bits = 0x08;
  tower.static_index = 0;
  m.objects.push_back(tower);
  for (uint32_t i = 0; i < 2; ++i) {
    ORFW_OBJECT hangar = on_ground(east + 400u * kWorldFoot, runway_z + (1000u + 600u * i) * kWorldFoot, 0x09, 192);
    hangar.category = 2;
    hangar.model_index = 1;
    hangar.list_bits = 0x08;
    hangar.static_index = 1 + i;
    hangar.strength = i == 0 ? 2 : 7;
    m.objects.push_back(hangar);
  }
  m.objects[1].strength = 5;
  // A friendly aircraft of the player's flight parked beside the runway, an enemy tank to the west and one
  // neutral typed record; the units stand still until they have behaviours.
  ORFW_OBJECT parked = on_ground(runway_x + 300u * kWorldFoot, runway_z + 600u * kWorldFoot, 0x08, 0);
  parked.create_kind = 1;
  parked.category = 0;
  parked.group = 67;
  parked.model_index = 2;
  m.objects.push_back(parked);
  ORFW_OBJECT tank = on_ground(runway_x - 6000u * kWorldFoot, runway_z + 4000u * kWorldFoot, 0x04, 64);
  tank.create_kind = 1;
  tank.category = 1;
  tank.group = 6;  // labelled as a tank
  tank.model_index = 3;
  tank.static_index = 3;
  m.objects.push_back(tank);
  ORFW_OBJECT neutral = on_ground(east + 800u * kWorldFoot, runway_z + 3000u * kWorldFoot, 0x10, 0);
  neutral.create_kind = 1;
  neutral.category = 2;
  neutral.model_index = 1;
  m.objects.push_back(neutral);
  // The start slot's way-point set: a circuit over the airfield at 2000 ft.
  std::vector<std::array<uint8_t, 24>> circuit;
  const int32_t corners[4][2] = {{0, 12000}, {9000, 12000}, {9000, -3000}, {0, -3000}};
  for (const auto& c : corners) {
    std::array<uint8_t, 24> w{};
    uint32_t x = runway_x + static_cast<uint32_t>(c[0]) * kWorldFoot;
    uint32_t z = runway_z + static_cast<uint32_t>(c[1]) * kWorldFoot;
    uint32_t y = 2000u * kWorldFoot;
    for (int32_t b = 0; b < 4; ++b) {
      w[b] = static_cast<uint8_t>(x >> (8 * b));
      w[4 + b] = static_cast<uint8_t>(y >> (8 * b));
      w[8 + b] = static_cast<uint8_t>(z >> (8 * b));
    }
    circuit.push_back(w);
  }
  m.waypoint_lists.push_back(circuit);
  m.lists_a = {store(1, 2), store(20, 4)};

  std::vector<uint8_t> file, text;
  if (!orfw_Build(m, &file, error)) return false;
  if (!orfw_BuildGroupedText(
          {{"MISS 1 HEADERS", {{"TITLE", q.title}, {"DESCRIPTION", q.description}}}, {"MISS 1 BRIEF", q.lines}}, &text,
          error))
    return false;
  entries->push_back({"z29m1.orf", file});
  entries->push_back({"Z29M1.TXT", text});
  return true;
}

}  // namespace

bool content_AddQuickMissions(std::vector<KVFW_ENTRY>* entries, std::string* error) {
  // Campaign 29 is always unlocked; only its presence file's existence matters.
  entries->push_back({"zcamp29.bin", kvfw_Bytes("Quick missions.\r\n")});
  // Mission 1 over region byte 1 by day; then the others over region bytes 2 to 8 and several times of day, the
  // header's time of day counted from 1: 1 day, 2 night, 3 dawn, 4 storm, 5 sunset.
  const QuickMission missions[] = {
      {1,
       1,
       "First Flight",
       "Take off from the coastal airfield, fly a circuit and land.",
       {{"LINE 1", "+Your aircraft waits on the runway threshold, facing north.<CR>"},
        {"LINE 2", "+Take off, fly the four waypoints of your route over the coast<CR>"},
        {"LINE 3", "+and land on the same runway.<CR>"},
        {"LINE 4", "+<CR>Route:<TAB>four waypoints, 3000 feet<CR>"},
        {"LINE 5", "(CV 7)+Campaign pilots only: the tower has cleared you for a low pass."},
        {"LINE 6", "+Weapons:<TAB>cannon and two short-range missiles.<CR>"}}},
      {2,
       5,
       "Dusk Patrol",
       "Patrol the islands as the sun goes down.",
       {{"LINE 1", "+Fly your patrol route round the islands before dark.<CR>"},
        {"LINE 2", "+Watch the horizon:<TAB>the light goes fast."}}},
      {3,
       2,
       "Night Crossing",
       "Cross the desert at night and come home.",
       {{"LINE 1", "+A night flight over the desert.<CR>"},
        {"LINE 2", "+Fly "},
        {"LINE 3", "+low and slow over the dunes.<CR>"},
        {"LINE 4", "(CV !3)+Keep your lights off until you are home."}}},
      {4,
       3,
       "Mountain Dawn",
       "Thread the valleys of the mountains at first light.",
       {{"LINE 1", "+The passes are clear at dawn.<CR>"}, {"LINE 2", "+Follow the valley floor.<CR>"}}},
      {5,
       4,
       "Overcast Lakes",
       "Find the lakes under the cloud.",
       {{"LINE 1", "+A low deck hides the lakes:<TAB>fly by the route.<CR>"}}},
      {6,
       1,
       "Delta Run",
       "A fast run down the river delta.",
       {{"LINE 1", "+Follow the river to the sea and turn for home.<CR>"}}},
      {7,
       5,
       "Highland Circuit",
       "A circuit of the highlands as the day ends.",
       {{"LINE 1", "+Four turns round the high ground.<CR>"}}},
      {8,
       2,
       "Coast Watch",
       "Watch the coast by night.",
       {{"LINE 1", "+The coast by night:<TAB>stay over the water.<CR>"}}},
  };
  if (!first_quick_mission(missions[0], entries, error)) return false;
  int32_t number = 2;
  for (const QuickMission& q : missions) {
    if (&q == &missions[0]) continue;
    ORFW_MISSION m = quick_mission(number, q.region, q.time_of_day);
    std::vector<uint8_t> file, text;
    if (!orfw_Build(m, &file, error)) return false;
    std::string n = std::to_string(number);
    if (!orfw_BuildGroupedText({{"MISS " + n + " HEADERS", {{"TITLE", q.title}, {"DESCRIPTION", q.description}}},
                                {"MISS " + n + " BRIEF", q.lines}},
                               &text, error))
      return false;
    entries->push_back({"z29m" + n + ".orf", file});
    entries->push_back({"Z29M" + n + ".TXT", text});
    ++number;
  }
  return true;
}

bool content_AddUserMission(std::vector<KVFW_ENTRY>* entries, std::string* error) {
  ORFW_MISSION m = quick_mission(9, 6, 3);
  m.text_file = "USERMIS.TXT";
  std::vector<uint8_t> file, text;
  if (!orfw_Build(m, &file, error)) return false;
  if (!orfw_BuildGroupedText({{"MISS 9 HEADERS", {{"TITLE", "Own Mission"}, {"DESCRIPTION", "A mission of your own."}}},
                              {"MISS 9 BRIEF", {{"LINE 1", "+Your own mission over the highlands at dawn.<CR>"}}}},
                             &text, error))
    return false;
  entries->push_back({"usermis.orf", file});
  entries->push_back({"USERMIS.TXT", text});
  return true;
}

std::vector<KVFW_ENTRY> content_FlightModels() {
  std::vector<KVFW_ENTRY> out;
  for (auto& e : cockpit("zphvrtc", rgb(70, 76, 84), false)) out.push_back(e);
  for (auto& e : cockpit("zphvrtcn", rgb(30, 36, 60), false, true)) out.push_back(e);
  for (auto& e : cockpit("zphglass", rgb(60, 160, 90), true)) out.push_back(e);
  out.push_back(model_entry("zeppar_x.pak", chute("zeppar_x", 0.5)));
  for (int32_t i = 1; i <= 8; ++i) {
    std::string name = "zeppar_" + std::to_string(i);
    out.push_back(model_entry(name + ".pak", chute(name, 0.5 + i * 1.5)));
  }
  out.push_back(model_entry("tower.pak", building("tower", 12, 12, 60, rgb(200, 190, 170))));
  out.push_back(model_entry("hangar.pak", building("hangar", 60, 40, 30, rgb(120, 124, 130))));
  out.push_back(model_entry("tank.pak", building("tank", 8, 12, 8, rgb(90, 100, 70))));
  for (auto& e : content_CockpitGaugeArt()) out.push_back(e);
  for (int32_t i = 1; i <= 3; ++i) out.push_back({"VCURSOR" + std::to_string(i) + ".PCX", cursor_picture(i)});
  return out;
}

BMPW_PICTURE art_LoadingPicture() {
  BMPW_PICTURE p;
  p.width = 400;
  p.height = 300;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      bool stripe = y >= 140 && y < 160;
      px[0] = stripe ? 240 : static_cast<uint8_t>(20 + y / 3);
      px[1] = stripe ? 240 : static_cast<uint8_t>(40 + y / 3);
      px[2] = stripe ? 240 : static_cast<uint8_t>(90 + y / 4);
    }
  return p;
}
