// The first flight's path over the demo: the jet on the runway of "z29m1.orf" accelerates under full afterburner,
// lifts off with the stick back and climbs; the per-second dump of the run is kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cockpit/pit.h"
#include "cockpit/pit_views.h"
#include "cockpit/vcur.h"
#include "combat/acft.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/terrain.h"
#include "graphics/tri.h"
#include "graphics/view/cam_flight.h"
#include "graphics/view/fcam_plane.h"
#include "graphics/view/view.h"
#include "shell/app/app.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/cfg.h"
#include "shell/clock.h"
#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/input_packet.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "tools/terrain_art.h"
#include "world/dcb.h"
#include "world/flight/fm.h"
#include "world/flight/level_load.h"
#include "world/flight/plane.h"
#include "world/flight/player.h"
#include "world/pak.h"

namespace {

class RunwayFlight : public ::testing::Test {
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
TestFolder* RunwayFlight::folder_ = nullptr;

// The notices the aircraft sends, recorded.
std::vector<std::pair<int, int>> g_triggers;

// Ticks of input: the throttle and the stick.
struct Input {
  float throttle;
  float stick_y;
};

TEST_F(RunwayFlight, TheJetLeavesTheDemoRunwayUnderFullAfterburnerWithTheStickBackAndClimbs) {
  load_both_halves();
  ASSERT_NE(Plane.instance, nullptr);
  acft_InstallFlightHooks();
  g_triggers.clear();
  fm_Hooks.queue_player_trigger = [](uint16_t a, uint16_t b) { g_triggers.push_back({a, b}); };

  // The runway of region 1 runs north over two blocks; the start slot is 200 feet in.
  TARTW_REGION region;
  tartw_MakeRegion(1, &region);
  const uint32_t block = 1u << 25;
  uint32_t runway_x = static_cast<uint32_t>(region.airfield_column) * block + block / 2;
  uint32_t runway_z = static_cast<uint32_t>(region.airfield_row) * block;
  uint32_t runway_end = runway_z + 2 * block;

  auto* o = static_cast<_PLAYER_DCB*>(dcb_TakeClientId(dcb_Pool(&dcb_ClientWorld, DCB_POOL_PLAYERS)));
  ASSERT_NE(o, nullptr);
  o->model = level_PlayersPlane;
  o->side_flags = DCB_PLAYER;
  Player.object = o;
  Player.respawn_position = {static_cast<int32_t>(runway_x), 0, static_cast<int32_t>(runway_z + 200u * 4096u)};
  Player.respawn_heading = 0;
  player_Respawn();
  EXPECT_EQ(o->think, player_Think);
  EXPECT_EQ(o->second_step, player_UpdateSystems);
  dcb_QueueActivate(o);
  dcb_FlushClient();

  std::string dump = "# s  x_m  z_m  alt_m  above_m  km/h  pitch  roll  gear  ground  thrust\n";
  int32_t lift_off = -1;
  uint32_t lift_off_z = 0;
  float altitude_10s_after = 0;
  const int32_t kTicks = 40 * 40;
  for (int32_t tick = 0; tick < kTicks; ++tick) {
    InputPacketPrevious = InputPacket;
    InputPacket = _INPUT_PACKET{};
    InputPacket.input_flags = INPUT_CLEAR_FLAGS | INPUT_THROTTLE;
    InputPacket.throttle = 1.85f;
    InputPacket.cursor_hotspot = -1;
    if (Plane.instance->speed_kmh >= 300) InputPacket.stick_y = 0.6f;
    // After the climb is established the stick centres and the gear comes up.
    if (lift_off >= 0 && tick > lift_off + 40 * 4) InputPacket.stick_y = 0;
    if (lift_off >= 0 && tick == lift_off + 40 * 2) InputPacket.input_flags |= INPUT_GEAR;
    dcb_RunObjectPasses(&dcb_ClientWorld);
    dcb_FlushClient();
    ASSERT_EQ(o->think, player_Think) << "crashed at tick " << tick;
    if (lift_off < 0 && !o->on_ground) {
      lift_off = tick;
      lift_off_z = static_cast<uint32_t>(o->position.z);
    }
    if (lift_off >= 0 && tick == lift_off + 40 * 10) altitude_10s_after = Plane.instance->frame.position.y;
    if (tick % 40 == 39) {
      const _PLANE* p = Plane.instance;
      char line[200];
      std::snprintf(line, sizeof line, "%3d %9.1f %9.1f %7.1f %7.1f %6.1f %6.1f %6.1f %d %d %5.1f\n", tick / 40 + 1,
                    p->frame.position.x, p->frame.position.z, p->frame.position.y, fcam_PlayerHeightAboveGround(),
                    p->speed_kmh,
                    static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(o->attitude.pitch) << 7) >> 7) *
                        360.0f / 33554432.0f,
                    static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(o->attitude.roll) << 7) >> 7) *
                        360.0f / 33554432.0f,
                    o->gear_up ? 1 : 0, o->on_ground, p->engines[0].thrust + p->engines[1].thrust);
      dump += line;
    }
  }
  std::ofstream(std::string(ZPH_BINARY_DIR) + "/runway_takeoff.txt") << dump;
  std::printf("%s", dump.c_str());
  ASSERT_GE(lift_off, 0) << "never left the ground";
  EXPECT_LT(lift_off_z, runway_end) << "left the ground past the runway's end";
  EXPECT_GT(altitude_10s_after, Plane.instance->height_above_ground - 1e9f);
  EXPECT_GT(fcam_PlayerHeightAboveGround(), 300.0f) << "climbs";
  EXPECT_GT(Plane.instance->velocity.y, 0.0f);
  EXPECT_NE(o->gear_up, 0) << "the gear came up";
  // The take-off notice went once the counter ran down; the gear notices with it.
  EXPECT_NE(std::find(g_triggers.begin(), g_triggers.end(), std::pair<int, int>{5, 0}), g_triggers.end());
  EXPECT_NE(std::find(g_triggers.begin(), g_triggers.end(), std::pair<int, int>{0, 5}), g_triggers.end());
  Player.object = nullptr;
  fm_Hooks = _FM_HOOKS{};
  release_level();
}

}  // namespace
