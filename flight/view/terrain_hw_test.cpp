// The terrain renderer's hardware path through the recording plug-in: uploads and depth biases
// before every face and object, and the detail kind of all-water faces.
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "flight/view/terrain_test_support.h"
#include "platform/plat_library.h"
#include "shell/testkit_dirs.h"
#include "world/terrain_blocks.h"

namespace {

constexpr double kBlockFeet = 8192;
constexpr double kMid = 64 * kBlockFeet + kBlockFeet / 2;

std::string plugin(const char* name) { return std::string(ZPH_TEST_PLUGIN_DIR) + "/" + name; }

// The recording plug-in's drawing log, reached through a second handle on its library.
struct DrawLog {
  PLAT_LIBRARY* library = plat_LoadLibrary(plugin("libtp_record.so").c_str());
  const char* (*log)() = reinterpret_cast<const char* (*)()>(plat_GetProcAddress(library, "tp_DrawLog"));
  void (*reset_plugin)(int32_t, int32_t, int32_t, int32_t) =
      reinterpret_cast<void (*)(int32_t, int32_t, int32_t, int32_t)>(plat_GetProcAddress(library, "tp_Reset"));
  void reset() const { reset_plugin(0, 0, 0, 0); }
  ~DrawLog() { plat_FreeLibrary(library); }
};

// The upload and depth bias that each object's draw routine finds in the plug-in.
std::vector<std::string> object_states;
void record_object(DCB*) {
  const _HW3D_SETTINGS* s = hw3d_Descriptor.settings;
  object_states.push_back("U" + std::to_string(s->palettized_upload) + "B" + std::to_string(s->depth_bias));
}

// Textured polygons by the upload, bias and detail kind in force at each.
struct Faces {
  int32_t land = 0, water = 0, wrong_state = 0;
};
Faces read_log(const std::string& log) {
  Faces f;
  std::string upload = "?", bias = "?";
  std::stringstream in(log);
  for (std::string token; std::getline(in, token, ';');) {
    if (token[0] == 'U') upload = token.substr(1);
    if (token[0] == 'B') bias = token.substr(1);
    if (token[0] != 'T') continue;
    if (upload != "1" || bias != "0") ++f.wrong_state;
    (token == "T1" ? f.water : f.land) += 1;
  }
  return f;
}

class TerrainHardwareTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    ASSERT_NE(draw_log_.log, nullptr);
    ASSERT_NE(draw_log_.reset_plugin, nullptr);
    ASSERT_EQ(hw3d_LoadPlugin(nullptr, nullptr, plugin("TP_RECORD.DLL").c_str()), 0);
    draw_log_.reset();
    hw3d_Active = 1;
    object_states.clear();
  }
  void TearDown() override {
    hw3d_Active = 0;
    hw3d_Unload();
    TerrainTest::TearDown();
  }
  DrawLog draw_log_;
  std::deque<DCB> statics_;
};

}  // namespace

TEST_F(TerrainHardwareTest, FacesDrawAfterUpload1AndBias0ObjectsAfterUpload2AndBiasMinus128) {
  for (int32_t i = 0; i < 3; ++i) {
    DCB& o = statics_.emplace_back();
    o.pool_mark = 1;
    o.draw = record_object;
    o.position = {static_cast<int32_t>(static_cast<int64_t>(kMid * kFoot)), 0,
                  static_cast<int32_t>(static_cast<int64_t>((kMid + 1000 + 800 * i) * kFoot))};
    const int32_t index = terrain_BlockIndex(&o.position);
    o.cell_link = terrain_BlockObjects[index];
    terrain_BlockObjects[index] = &o;
  }
  Camera(kMid, 1000, kMid, 0, -30);
  terrain_Render();
  ExpectFrameConsumed();
  const Faces f = read_log(draw_log_.log());
  EXPECT_GT(f.land, 0);
  EXPECT_EQ(f.water, 0);
  EXPECT_EQ(f.wrong_state, 0);
  EXPECT_EQ(object_states, std::vector<std::string>(3, "U2B-128"));
}

TEST_F(TerrainHardwareTest, AFaceWithAllThreeCornersInWaterCarriesDetailKind1) {
  struct Case {
    uint8_t water_byte;  // every byte of the water map: set bits are land
    bool land_faces, water_faces;
  } cases[] = {{0xFF, true, false}, {0x00, false, true}, {0x88, true, true}};  // 0x88: land on every fourth column
  for (const Case& c : cases) {
    SCOPED_TRACE(c.water_byte);
    std::fill(water_.begin(), water_.end(), c.water_byte);
    InstallLayers();
    hw3d_Descriptor.hw3d_SetPalettizedUpload(0);  // the log starts from a state no face may use
    Camera(kMid, 1000, kMid, 30, -30);
    terrain_Render();
    ExpectFrameConsumed();
    const Faces f = read_log(draw_log_.log());
    EXPECT_EQ(f.land > 0, c.land_faces);
    EXPECT_EQ(f.water > 0, c.water_faces);
    EXPECT_EQ(f.wrong_state, 0);
    reinterpret_cast<void (*)(int32_t, int32_t, int32_t, int32_t)>(plat_GetProcAddress(draw_log_.library, "tp_Reset"))(
        0, 0, 0, 0);
  }
}
