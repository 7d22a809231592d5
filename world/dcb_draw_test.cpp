// Object drawing: level choice, culling, material frames and pairs, lit and depth-shaded corners,
// point lights, part flags, the ground shadow and golden pictures on the software and plug-in paths.
#include "world/dcb_draw.h"

#include <gtest/gtest.h>

#include <set>

#include "graphics/draw_test_support.h"
#include "graphics/terrain.h"
#include "shell/app_fatal.h"
#include "world/dcb_draw_fixture.h"
#include "world/dcb_light.h"
#include "world/pib.h"

namespace {

constexpr int32_t kAhead = 0x400000;  // 1,024 feet ahead of the camera

// A model whose level i is a box of palette colour i + 1, used up to distances[i] (world units).
PAKW_MODEL levels(const std::vector<uint32_t>& distances) {
  PAKW_MODEL model;
  model.name = "levels";
  for (size_t i = 0; i < distances.size(); ++i) {
    model.meshes.push_back(
        box_mesh({colour_entry(static_cast<int32_t>(i) + 1)}, {-0x8000, -0x8000, -0x8000}, {0x8000, 0x8000, 0x8000}));
    PAKW_PART part;
    part.mesh = static_cast<uint32_t>(i);
    model.lods.push_back({distances[i] * 2, {part}});
  }
  return model;
}

std::set<int32_t> indices() {
  std::set<int32_t> out;
  for (const RecordedPolygon& p : recorded) out.insert(index_of(p));
  return out;
}

TEST_F(ObjectDrawTest, TheLevelIsTheFirstWhoseDistanceReachesTheObject) {
  hardware();
  _PAK_HEADER* model = load("levels.pak", levels({kAhead, 2 * kAhead}));
  ASSERT_NE(model, nullptr);
  struct Case {
    int32_t distance;
    std::set<int32_t> colours;
  } cases[] = {{kAhead, {1}}, {kAhead + 1, {2}}, {2 * kAhead, {2}}, {2 * kAhead + 1, {}}};
  for (const Case& c : cases) {
    recorded.clear();
    dcb_Draw(place(model, {0, 0, c.distance}));
    EXPECT_EQ(indices(), c.colours) << std::hex << c.distance;
  }
  EXPECT_STREQ(app_String, "levels");
}

TEST_F(ObjectDrawTest, HiddenBehindOrOutsideTheViewDrawsNothing) {
  hardware();
  _PAK_HEADER* model = load("box.pak", levels({0x10000000}));
  ASSERT_NE(model, nullptr);
  dcb_Draw(place(model, {0, 0, kAhead}));
  EXPECT_FALSE(recorded.empty());
  struct Case {
    _FIX_VECTOR position;
    uint8_t render_flags;
  } cases[] = {{{0, 0, kAhead}, DCB_RENDER_HIDDEN},
               {{0, 0, -kAhead}, 0},
               {{4 * kAhead, 0, kAhead}, 0},
               {{0, -4 * kAhead, kAhead}, 0}};
  for (const Case& c : cases) {
    recorded.clear();
    DCB* o = place(model, c.position);
    o->render_flags = c.render_flags;
    dcb_Draw(o);
    EXPECT_TRUE(recorded.empty()) << c.position.x << " " << c.position.y << " " << c.position.z;
  }
}

TEST_F(ObjectDrawTest, SphereOutcodes) {
  struct Case {
    int32_t x, y, z, r, code;
  } cases[] = {{0, 0, 100, 10, 0},     {120, 0, 100, 8, 0x01},  {120, 0, 100, 24, 0},    {-120, 0, 100, 8, 0x02},
               {0, 100, 100, 8, 0x04}, {0, -100, 100, 8, 0x08}, {200, 200, 100, 8, 0x01}};
  for (const Case& c : cases) EXPECT_EQ(dcb_SphereOutcode(c.x, c.y, c.z, c.r), c.code) << c.x << " " << c.y;
  _FIX_VECTOR behind = {0, 0, -0x1000};
  EXPECT_FALSE(dcb_SphereVisible(&behind, 0x1FFF));
  EXPECT_TRUE(dcb_SphereVisible(&behind, 0x2000));
  _FIX_VECTOR far = {0, 0, 0xE000000 - 0x100};
  EXPECT_TRUE(dcb_SphereVisible(&far, 0xFF));
  EXPECT_FALSE(dcb_SphereVisible(&far, 0x100));
  _FIX_VECTOR aside = {0x100000, 0, 0x1000};
  EXPECT_FALSE(dcb_SphereVisible(&aside, 0x10));
  EXPECT_TRUE(dcb_SphereVisible(&aside, 0x10, true));
}

// One triangle facing the camera (front when drawn unrotated) with the given materials.
PAKW_MODEL triangle(std::vector<PAKW_MATERIAL> materials) {
  PAKW_MESH mesh;
  mesh.materials = std::move(materials);
  mesh.vertices = {{{-0x10000, 0, -0x10000}}, {{0x10000, 0, -0x10000}}, {{0, 0, 0x10000}}};
  mesh.normals = {{0, -0x10000, 0}};
  mesh.polygons = {{0, {0, 1, 2}, {0, 0, 0}}};
  pakw_FitRadius(&mesh);
  PAKW_MODEL model = pakw_SingleMesh("tri", mesh);
  model.lods[0].distance = 0x20000000;
  return model;
}

TEST_F(ObjectDrawTest, AMaterialOfFourFramesCyclesWithTheObjectsFrame) {
  hardware();
  std::vector<PAKW_MATERIAL> materials;
  for (int32_t i = 1; i <= 5; ++i) materials.push_back(colour_entry(i));
  materials[0].frames = 4;
  materials[0].channel = 0;
  for (PAKW_MATERIAL& m : materials) m.flags = PAK_MAT_TWO_SIDED;
  _PAK_HEADER* model = load("frames.pak", triangle(materials));
  ASSERT_NE(model, nullptr);
  std::vector<int32_t> seen;
  for (uint8_t frame = 0; frame < 6; ++frame) {
    recorded.clear();
    DCB* o = place(model, {0, 0, kAhead});
    o->anim_frame = frame;
    dcb_Draw(o);
    ASSERT_EQ(recorded.size(), 1u);
    seen.push_back(index_of(recorded[0]));
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 1, 2}));
}

TEST_F(ObjectDrawTest, ATwoSidedPairShowsTheNextMaterialFromBehind) {
  hardware();
  std::vector<PAKW_MATERIAL> materials = {colour_entry(3), colour_entry(7)};
  materials[0].flags = PAK_MAT_TWO_SIDED;
  materials[0].channel = PAK_CHANNEL_NEXT_MATERIAL;
  _PAK_HEADER* model = load("pair.pak", triangle(materials));
  ASSERT_NE(model, nullptr);
  std::vector<std::pair<int32_t, bool>> seen;
  for (_BINANGLE yaw : {0, 0x1000000}) {
    recorded.clear();
    dcb_Draw(place(model, {0, 0, kAhead}, {yaw, 0, 0}));
    ASSERT_EQ(recorded.size(), 1u);
    seen.push_back({index_of(recorded[0]), recorded[0].reversed});
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, bool>>{{3, false}, {7, true}}));
  // A one-sided face seen from behind is culled.
  materials[0].flags = 0;
  materials[0].channel = 0;
  model = load("single.pak", triangle(materials));
  recorded.clear();
  dcb_Draw(place(model, {0, 0, kAhead}, {0x1000000, 0, 0}));
  EXPECT_TRUE(recorded.empty());
}

TEST_F(ObjectDrawTest, BeyondDepth0x8000000ObjectsAreDepthShaded) {
  hardware();
  _PAK_HEADER* model = load("far.pak", triangle({colour_entry(2)}));
  ASSERT_NE(model, nullptr);
  // Lit: the material's fixed level 0x80 is 16.0, which the plug-in gets as 0x80 per channel.
  // Depth-shaded: the nearest depth shade 0x108000 (0x84 a channel).
  struct Case {
    int32_t depth;
    uint32_t grey;
  } cases[] = {{0x8000000, 0x80}, {0x8000001, 0x84}};
  for (const Case& c : cases) {
    recorded.clear();
    DCB* o = place(model, {0, 0, c.depth});
    o->view = {0, 0, c.depth};  // the camera's turn by zero angles is not exact to the unit
    dcb_Draw(o);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].v[0].light & 0xFFFFFF, c.grey * 0x010101) << std::hex << c.depth;
  }
  EXPECT_EQ(dcb_DepthShade(0x8000000 + (0x10000 << 6), 0, false), 0x110000u);
  EXPECT_EQ(dcb_DepthShade(0x7FFFFFF, 0x50000, false), 0x108000u);
  EXPECT_EQ(dcb_DepthShade(0x7FFFFFFF, 0, false), 0x1F0000u);
  EXPECT_EQ(dcb_DepthShade(0x8000000 + (0x10000 << 6), 0, true), 0x108000u + ((0x110000u - 0x108000u) >> 12));
}

TEST_F(ObjectDrawTest, LitCornersFollowTheLightAndTheFaceLevels) {
  PAKW_MATERIAL lit = colour_entry(1);
  lit.light = 0;
  _PAK_MESH_MATERIAL m{};
  m.flags = 0;
  dcb_AmbientLight = 0;
  dcb_SetLightVector(0, 1, 0);
  _ATTITUDE none = {0, 0, 0};
  _FIX_VECTOR at = {0, 0, kAhead};
  dcb_PrepareLighting(&none, &at);
  _PAK_NORMAL up{0, 0x10000, 0, 0, {0, 0, 0}}, down{0, -0x10000, 0, 0, {0, 0, 0}};
  // Facing the light the diffuse byte reaches the ceiling; facing away it stays at the floor.
  EXPECT_EQ(dcb_CornerLight(&m, &up, false), static_cast<uint32_t>(dcb_LightCeiling) << 13);
  EXPECT_EQ(dcb_CornerLight(&m, &down, false), static_cast<uint32_t>(dcb_LightFloor) << 13);
  // The diffuse byte is kept for the rest of the draw; clearing the mesh's normals forgets it.
  down.diffuse = 0;
  EXPECT_EQ(dcb_CornerLight(&m, &down, true), static_cast<uint32_t>(dcb_LightCeiling) << 13);
  // A fixed level adds the ambient word unless the material's flag 0x8000 is set.
  m.light = 0x40;
  dcb_AmbientLight = 0x20000;
  EXPECT_EQ(dcb_CornerLight(&m, &up, false), 0xA0000u);
  m.flags = PAK_MAT_REMAP2;
  EXPECT_EQ(dcb_CornerLight(&m, &up, false), 0x80000u);
  m.light = 0xFF;
  m.flags = 0;
  EXPECT_EQ(dcb_CornerLight(&m, &up, false), 0x1F0000u);
  dcb_AmbientLight = 0;
  // A head-on highlight saturates its bytes rather than wrapping to nothing.
  _PAK_MESH_MATERIAL shiny{};
  shiny.specular_power = 1;
  shiny.specular_shift = 4;
  _PAK_NORMAL toward{0, 0, -0x10000, 0, {0, 0, 0}};
  dcb_SetLightVector(0, 0, -1);
  dcb_PrepareLighting(&none, &at);
  EXPECT_EQ(dcb_CornerLight(&shiny, &toward, false), static_cast<uint32_t>(dcb_LightCeiling + 0xFF * 16 / 256) << 13);
  EXPECT_EQ(toward.specular[0], 0xFF);
  // From the sun: a unit vector halved toward it.
  _FIX_VECTOR sun = {0x4000000, 0x4000000, 0x4000000};
  dcb_SetLightFromSun(&sun);
  EXPECT_NEAR(dcb_LightVector.x, 0x49E7, 2);
  EXPECT_EQ(dcb_LightVector.x, dcb_LightVector.y);
  EXPECT_EQ(dcb_LightVector.y, dcb_LightVector.z);
  dcb_SetLightVector(0, 1, 0);
}

// A mesh of four vertices in a square (no polygons) and its point lights.
PAKW_MODEL lights(uint8_t flags, uint8_t index) {
  PAKW_MESH mesh;
  mesh.materials = {colour_entry(1)};
  mesh.vertices = {
      {{-0x20000, 0, -0x20000}}, {{0x20000, 0, -0x20000}}, {{0x20000, 0, 0x20000}}, {{-0x20000, 0, 0x20000}}};
  mesh.radius = 0x20000;
  PAKW_MODEL model = pakw_SingleMesh("lights", mesh);
  model.lods[0].distance = 0x20000000;
  model.lods[0].parts[0].flags = flags;
  // The loader turns the colour into the palette index nearest to it.
  PAKW_MATERIAL c = colour_entry(index);
  model.lods[0].parts[0].red = static_cast<uint8_t>(c.colour);
  model.lods[0].parts[0].green = static_cast<uint8_t>(c.colour >> 8);
  model.lods[0].parts[0].blue = static_cast<uint8_t>(c.colour >> 16);
  return model;
}

TEST_F(ObjectDrawTest, NightLightsShowOnlyAtNightAsOnePixelEach) {
  for (int32_t bytes : {1, 2}) {
    MemoryView memory(96, 64, bytes, 8);
    uint32_t master[256];
    for (uint32_t i = 0; i < 256; ++i) master[i] = 0xAB00 + i;
    PALREF palette{};
    palette.master = master;
    pal_PalrefList.current = &palette;
    _PAK_HEADER* model = load("lights.pak", lights(PAK_PART_POINT_LIGHTS | PAK_PART_LIGHTS_AT_NIGHT, 9));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->lods[0].parts->parts[0].red, 9);
    for (int32_t night : {0, 1}) {
      memory.fill(0);
      level_SetNight(night);
      dcb_Draw(place(model, {0, 0, 0x200000}));
      PixelSet inked = memory.inked();
      EXPECT_EQ(inked.size(), night ? 4u : 0u) << bytes;
      for (auto [x, y] : inked) EXPECT_EQ(memory.at(x, y), bytes == 1 ? 9u : 0xAB09u);
      EXPECT_TRUE(memory.guard_clean());
    }
    pal_PalrefList.current = nullptr;
  }
  level_SetNight(0);
}

// A root carrying three sub-parts, one colour each (2, 3, 4), and a root of colour 1.
PAKW_MODEL assembly(uint8_t f1, uint8_t f2, uint8_t f3) {
  PAKW_MODEL model;
  model.name = "assembly";
  model.meshes.push_back(box_mesh({colour_entry(1)}, {-0x10000, -0x10000, -0x10000}, {0x10000, 0x10000, 0x10000}));
  model.meshes[0].points = {{-0x30000, 0, 0}, {0, 0, 0x30000}, {0x30000, 0, 0}};
  model.meshes[0].radius = 0x30000;
  for (int32_t i = 2; i <= 4; ++i)
    model.meshes.push_back(box_mesh({colour_entry(i)}, {-0x10000, -0x10000, -0x10000}, {0x10000, 0x10000, 0x10000}));
  PAKW_PART root, a, b, c;
  a.mesh = 1, a.flags = f1;
  b.mesh = 2, b.flags = f2;
  c.mesh = 3, c.flags = f3;
  model.lods.push_back({0x20000000, {root, a, b, c}});
  return model;
}

TEST_F(ObjectDrawTest, PartFlagsHideSkipAndWaitForTheEvening) {
  hardware();
  struct Case {
    uint8_t root, f1, f2, f3;
    int32_t time_of_day;
    std::set<int32_t> colours;
  } cases[] = {
      {0, 0, 0, 0, 0, {1, 2, 3, 4}},
      {0, PAK_PART_HIDDEN, PAK_PART_NO_POLYGONS, 0, 0, {1, 4}},
      {0, 0, 0, PAK_PART_NOT_AT_NOON, 0, {1, 2, 3}},
      {0, 0, 0, PAK_PART_NOT_AT_NOON, 2, {1, 2, 3, 4}},
      {PAK_PART_HIDDEN, 0, 0, 0, 0, {2, 3, 4}},
      {PAK_PART_NO_POLYGONS, 0, 0, 0, 0, {2, 3, 4}},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    PAKW_MODEL m = assembly(c.f1, c.f2, c.f3);
    m.lods[0].parts[0].flags = c.root;
    _PAK_HEADER* model = load("assembly" + std::to_string(n++) + ".pak", m);
    ASSERT_NE(model, nullptr);
    level_SetTimeOfDay(c.time_of_day);
    recorded.clear();
    dcb_Draw(place(model, {0, 0, kAhead}));
    EXPECT_EQ(indices(), c.colours) << n;
  }
  level_SetTimeOfDay(0);
}

TEST_F(ObjectDrawTest, AMultiPartRootWithoutPointsDrawsNothing) {
  hardware();
  _PAK_HEADER* model = load("nopoints.pak", assembly(0, 0, 0));
  ASSERT_NE(model, nullptr);
  model->lods[0].parts->parts[0].mesh->point_count = 0;
  dcb_Draw(place(model, {0, 0, kAhead}));
  EXPECT_TRUE(recorded.empty());
}

// Hides its second part for one draw: the pose comes back afterwards.
void hide_second(DCB*) { dcb_PartContext.first_part[1].flags = PAK_PART_HIDDEN; }

TEST_F(ObjectDrawTest, AnAnimationPosesEveryPartForOneDrawOnly) {
  hardware();
  _PAK_HEADER* model = load("posed.pak", assembly(0, 0, 0));
  ASSERT_NE(model, nullptr);
  DCB* o = place(model, {0, 0, kAhead});
  o->animate = hide_second;
  dcb_Draw(o);
  EXPECT_EQ(indices(), (std::set<int32_t>{1, 3, 4}));
  EXPECT_EQ(model->lods[0].parts->parts[1].flags, 0);
  // Saving and restoring covers lists of any length.
  std::vector<_PAK_PART> many(300);
  for (size_t i = 0; i < many.size(); ++i) many[i].yaw = static_cast<int32_t>(i);
  dcb_SaveParts(many.data(), 300);
  for (_PAK_PART& p : many) p.yaw = -1, p.flags = PAK_PART_HIDDEN;
  dcb_RestoreParts();
  EXPECT_EQ(many[299].yaw, 299);
  EXPECT_EQ(many[150].flags, 0);
}

TEST_F(ObjectDrawTest, TheShadowLiesOnTheTerrain) {
  hardware();
  std::vector<uint8_t> heights(TERRAIN_HEIGHT_BYTES, 10);
  terrain_Heights = heights.data();
  _PAK_HEADER* model = load("shadowed.pak", levels({0x1000000, 0x20000000}));
  ASSERT_NE(model, nullptr);
  view_CameraPosition = {0, 0x300000, 0};
  view_RebuildCameraMatrix();
  DCB* o = place(model, {0, 0x700000, kAhead}, {0x123456, 0x80000, 0x40000});
  dcb_DrawShadow(o);
  ASSERT_FALSE(recorded.empty());
  // Every corner lies on the terrain (40 << 16) below the camera, in the coarsest level's colour.
  for (const RecordedPolygon& p : recorded) {
    EXPECT_EQ(index_of(p), 2);
    for (const _POLY_VERTEX& v : p.v) EXPECT_NEAR(v.view_y, (40 << 16) - 0x300000, 64);
  }
  terrain_Heights = nullptr;
}

// Tables that tell the shade levels apart: 8-bit row r maps i to i + r; 16-bit palette i to
// 0x100 i, shade row r to 0x100 i + r.
struct Tables {
  std::vector<uint8_t> shade8 = std::vector<uint8_t>(32 * 256);
  std::vector<uint32_t> palette16 = std::vector<uint32_t>(256);
  std::vector<uint16_t> shade16 = std::vector<uint16_t>(64 * 256);
  explicit Tables(int32_t bytes) {
    for (int32_t r = 0; r < 32; ++r)
      for (int32_t i = 0; i < 256; ++i) shade8[r * 256 + i] = i == 0 ? 0 : static_cast<uint8_t>(i + r);
    for (int32_t r = 0; r < 64; ++r)
      for (int32_t i = 0; i < 256; ++i) shade16[r * 256 + i] = static_cast<uint16_t>(i * 0x100 + r);
    for (int32_t i = 0; i < 256; ++i) palette16[i] = static_cast<uint32_t>(i * 0x100);
    rast_SelectFamily(bytes == 1 ? RAST_FAMILY_8 : RAST_FAMILY_16);
    rast_SetShadeTable8(shade8.data());
    rast_SetPaletteTable16(palette16.data());
    rast_SetShadeTable16(shade16.data());
  }
  ~Tables() { rast_SelectFamily(RAST_FAMILY_8); }
};

// A small hash of the pixels.
uint64_t hash_pixels(const MemoryView& m) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : m.pixels) h = (h ^ b) * 1099511628211ull;
  return h;
}

// A turned, lit multi-part model in 8- and 16-bit memory: the same pixels every time, inside
// the clip window; and the same triangles through the plug-in.
TEST_F(ObjectDrawTest, GoldenPicturesOfAMultiPartModel) {
  PAKW_MODEL m = assembly(0, 0, 0);
  for (PAKW_MESH& mesh : m.meshes)
    for (PAKW_MATERIAL& material : mesh.materials) material.light = 0;
  m.lods[0].parts[2].yaw = 0x300000;
  _PAK_HEADER* model = load("golden.pak", m);
  ASSERT_NE(model, nullptr);
  dcb_SetLightVector(1, 2, -1);
  const _ATTITUDE attitude = {0x345678, 0x123456, 0x0ABCDE};
  const uint64_t golden[2] = {6919123414925006685ull, 7997031418123762101ull};
  for (int32_t bytes : {1, 2}) {
    MemoryView memory(160, 120, bytes, 8);
    Tables tables(bytes);
    dcb_Draw(place(model, {0, 0, 0x60000}, attitude));
    EXPECT_TRUE(memory.guard_clean());
    EXPECT_GT(memory.inked().size(), 500u);
    EXPECT_EQ(hash_pixels(memory), golden[bytes - 1]) << bytes;
  }
  hardware();
  dcb_Draw(place(model, {0, 0, 0x60000}, attitude));
  uint64_t h = 1469598103934665603ull;
  for (const RecordedPolygon& p : recorded)
    for (const _POLY_VERTEX& v : p.v)
      for (uint32_t word : {static_cast<uint32_t>(v.screen_x), static_cast<uint32_t>(v.screen_y), v.light, p.colour})
        h = (h ^ word) * 1099511628211ull;
  EXPECT_EQ(recorded.size(), 24u);
  EXPECT_EQ(h, 862283248402029596ull);
  dcb_SetLightVector(0, 1, 0);
}

}  // namespace
