// A frame of the demo mission drawn headless by the terrain pass: an explosion spawned ahead of
// the camera shows its model and raises the glare.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cockpit/pit.h"
#include "cockpit/pit_views.h"
#include "cockpit/vcur.h"
#include "combat/acft.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/hw3d.h"
#include "graphics/sky.h"
#include "graphics/terrain.h"
#include "graphics/view/cam_flight.h"
#include "graphics/view/terrain_render.h"
#include "graphics/viewcam.h"
#include "shell/app/app.h"
#include "shell/app/app_run.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "world/dcb.h"
#include "world/flight/level_load.h"
#include "world/flight/plane.h"
#include "world/fx.h"
#include "world/orf.h"
#include "world/pak.h"

namespace {

class DemoFrame : public ::testing::Test {
 protected:
  // The demo installation is written once for the suite.
  static void SetUpTestSuite() {
    testkit_InitPools();
    if (!app_State.main_window) {
      ASSERT_EQ(app_RegisterMainClass(), 0);
      ASSERT_EQ(app_CreateGameWindow(), 0);
    }
    folder_ = new TestFolder;
    ASSERT_EQ(content_WriteDemoInstallation(folder_->path() + "/demo"), 0);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    app_State.focus = 1;
    ASSERT_EQ(efile_SetCurrentDirectory((folder_->path() + "/demo").c_str()), 0);
    file_ResetState();
    char dir[1024];
    ASSERT_EQ(efile_GetCurrentDirectory(dir, sizeof dir), 0);
    for (const char* name : {"UPDATED.KVF", "ZEPHR.KVF", "COMMON.KVF"}) {
      _KVF_STRUCT* archive = kvf_Open((std::string(dir) + "\\" + name).c_str());
      ASSERT_NE(archive, nullptr) << name;
      kvf_AddToSlot(archive);
    }
    file_SetDiskOnly(1);
    app_FillProductProfile();
    hw3d_Unload();
    disp_SetDesktopSize(1024, 768);
    ASSERT_EQ(disp_Init(640, 480, 2, 1, 0), 0);
    settings_SetDefaults();
    settings_Current.screen_size = 0;  // a window
    settings_Current.hardware_3d = 0;
    session_IsServer = session_IsLocal = session_IsMission = session_HasLocalPlayer = 1;
    level_ResetGlobals();
    Level.quick_mission = 1;
    std::snprintf(level_StartupMission, sizeof level_StartupMission, "z29m1.orf");
    acft_InstallBuiltIns();
    plane_RegistryInit();
    acft_ZephrDescribeChoice(&PlayerDescription, 1);
    level_Hooks = {};
    level_Hooks.create_cursor = vcur_Create;
    level_Hooks.free_cursor = vcur_Free;
    pit_AssignViewSlots();
    tag_ = emem_NextTag();
    pak_SetInfoTag(tag_);
  }
  void TearDown() override {
    plane_RegistryShutdown();
    level_Hooks = {};
    disp_Shutdown();
    session_IsServer = session_IsLocal = session_IsMission = 0;
    level_StartupMission[0] = 0;
  }

  // Both halves, as host mode runs them: the server's first, then the client's with the names the server's slots
  // hold from the mission's first slot on.
  void load_both_halves() {
    level_LoadServer();
    std::vector<uint8_t> packed;
    int32_t count = Level.mission.model_name_count;
    for (int32_t i = 0; i < count; ++i) {
      const char* name = Level.model_names[Level.first_mission_slot + i];
      packed.insert(packed.end(), name, name + std::strlen(name) + 1);
    }
    level_LoadTerrain(packed.data(), static_cast<int32_t>(packed.size()), count);
  }

  // What the game-mode code does at the end of a game.
  void release_level() {
    cam_FreeStandardCameras();
    plane_ReleaseInstance();
    level_FreeCursorArt();
    level_FreeFonts();
    level_ClosePaletteRefs();
    if (bin_GameStrings) bin_Free(bin_GameStrings);
    bin_GameStrings = nullptr;
    orf_Free();
    emem_FreeTagged(tag_);
    mem_ReleaseFrom(level_ServerMark);
    mem_TempReset();
    pak_FlushCache();
    dcb_ClearWorlds();
    terrain_Reset();
  }

  static TestFolder* folder_;
  int32_t tag_ = 0;
};
TestFolder* DemoFrame::folder_ = nullptr;

// Draws one frame of the terrain pass into a memory frame from a camera 200 ft above the
// ground looking north; answers the pixels.
std::vector<uint8_t> draw_frame(const _FIX_VECTOR& camera) {
  view_CameraPosition = camera;
  view_CameraAngles = {0, 0x80000, 0};  // a little down
  view_RebuildCameraMatrix();
  view_NearPlane = 0x1000;
  std::vector<uint8_t> pixels(640 * 480 * 2, 0);
  _SCREEN_VIEW view;
  draw_InitView(&view, pixels.data(), 640, 480, 2);
  draw_SetCurrentView(&view);
  sky_Glare = 0;
  terrain_Render();
  return pixels;
}

TEST_F(DemoFrame, AnExplosionAheadShowsItsModelAndRaisesTheGlare) {
  load_both_halves();
  app_InstallHooks();
  ASSERT_NE(Level.effect_models[LEVEL_FX_EX1].model, nullptr);
  EXPECT_EQ(fx_FrameCount(Level.effect_models[LEVEL_FX_EX1].model), 4);
  _FIX_VECTOR ground = {0x8000000, 0, 0x8000000};
  ground.y = terrain_Height(&ground);
  _FIX_VECTOR camera = {ground.x, ground.y + 0xC8000, ground.z - 0x400000};
  std::vector<uint8_t> before = draw_frame(camera);
  EXPECT_EQ(sky_Glare, 0);

  _FIX_VECTOR at = {ground.x, ground.y + 0x40000, ground.z};
  DCB* explosion = fx_SpawnExplosion(&at);
  ASSERT_NE(explosion, nullptr);
  dcb_FlushClient();
  auto* o = static_cast<_CLIENT_DCB*>(explosion);
  o->think(o);
  std::vector<uint8_t> after = draw_frame(camera);
  EXPECT_GT(sky_Glare, 0);
  // The model covers pixels around the screen's centre column, above the bottom.
  int32_t changed = 0, left = 640, right = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      size_t i = (static_cast<size_t>(y) * 640 + x) * 2;
      if (before[i] != after[i] || before[i + 1] != after[i + 1]) {
        ++changed;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  EXPECT_GT(changed, 50);
  EXPECT_LT(left, 330);
  EXPECT_GT(right, 310);
  release_level();
}

}  // namespace
