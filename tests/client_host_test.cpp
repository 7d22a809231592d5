// Host mode on the demo's first quick mission, headless, with both real halves: the client connects in the first
// frames, its confirmation reaches the server, the aircraft flies under the flight model, the mission's units
// appear as replicas, and the exit request goes back to the return-to record. The per-tick dump is compared with
// its expected file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/app_run.h"
#include "cockpit/pit_views.h"
#include "combat/acft.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "graphics/disp.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/terrain.h"
#include "platform/plat_video.h"
#include "session/client.h"
#include "session/client/client_update.h"
#include "session/net/gamemode.h"
#include "session/server.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_dirs.h"
#include "shell/testkit_files.h"
#include "sound/snd_emit.h"
#include "tools/content.h"
#include "tools/demo_level_fixture.h"
#include "world/dcb.h"
#include "world/pak.h"
#include "world/terrain_blocks.h"

namespace {

class HostFlight : public DemoInstallationFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(mount_demo());
    acft_InstallBuiltIns();
    plane_RegistryInit();
    acft_ZephrDescribeChoice(&PlayerDescription, 1);
    app_InstallHooks();
    level_Hooks.pump_frame = nullptr;  // the last second of a level passes at once on the hand-driven clock
    pit_AssignViewSlots();
    tag_ = emem_NextTag();
    pak_SetInfoTag(tag_);
  }
  void TearDown() override {
    plane_RegistryShutdown();
    level_Hooks = {};
    disp_Shutdown();
    session_IsServer = session_IsLocal = session_IsMission = session_HasLocalPlayer = 0;
    level_StartupMission[0] = 0;
  }

  int32_t tag_ = 0;
};

// The briefing screen that started the flight.
const _SCREEN_DESC kBriefing = {nullptr, nullptr, nullptr, nullptr, 0};

// What the mission screen's accept does: the session flags of a mission, the level, the server's callbacks and
// host mode handed over, the screen itself as the return-to record.
void accept_mission() {
  session_IsServer = session_IsLocal = session_IsMission = session_HasLocalPlayer = 1;
  session_IsCaptureFlag = 0;
  level_ResetGlobals();
  Level.quick_mission = 1;
  std::snprintf(level_MissionFile, sizeof level_MissionFile, "z29m1.orf");
  Server_RegisterNetCallbacks();
  state_SetGameMode(&client_HostMode);
  state_SetReturnTo(&kBriefing);
  state_SetNext(state_Chain.game_mode);
}

TEST_F(HostFlight, TheFirstQuickMissionConnectsFliesShowsItsUnitsAndGoesBack) {
  accept_mission();
  const _SCREEN_DESC* mode = state_Chain.next;
  mode->init();
  std::ostringstream dump;
  dump << "# tick connected frame x y z yaw pitch roll replicas first_replica_x first_replica_z\n";
  int32_t connected_at = -1;
  uint32_t pool_ids = 0;
  for (int32_t tick = 1; tick <= 120; ++tick) {
    ASSERT_EQ(mode->update(), 0) << tick;
    mode->draw();
    app_TickCount += 1;
    if (client_State.connected && connected_at < 0) connected_at = tick;
    if (tick == 20) pool_ids = mem_CurrentPool()->next_id;
    const DCB* a = Player.object;
    const DCB* r = dcb_ClientWorld.replica_head;
    char line[192];
    std::snprintf(line, sizeof line, "%d %d %u %d %d %d %d %d %d %d %d %d\n", tick, client_State.connected,
                  Client.frame, a ? a->position.x : 0, a ? a->position.y : 0, a ? a->position.z : 0,
                  a ? a->attitude.yaw : 0, a ? a->attitude.pitch : 0, a ? a->attitude.roll : 0, client_ReplicaCount(),
                  r ? r->position.x : 0, r ? r->position.z : 0);
    dump << line;
  }
  EXPECT_GE(connected_at, 1);
  EXPECT_LE(connected_at, 3) << "the client connects in the first frames";
  ASSERT_NE(Server.slots, nullptr);
  EXPECT_EQ(Server.slots[0].entered, 1u) << "the confirmation reached the server";
  EXPECT_EQ(Server.slots[0].startup_due, 0u);
  ASSERT_NE(Player.object, nullptr);
  EXPECT_EQ(dcb_Long(Player.object)->think, player_Think);
  EXPECT_EQ(client_ReplicaCount(), 2) << "the parked friendly aircraft and the enemy tank";
  EXPECT_GT(static_cast<_PLAYER_DCB*>(Player.object)->emitter, 0) << "the aircraft's engine emitter";
  EXPECT_EQ(snd_EmitterCount(), 5) << "two cockpit tones, the aircraft's engine and the two replicas'";
  EXPECT_EQ(mem_CurrentPool()->next_id, pool_ids) << "no pool allocation per tick once connected";

  std::ofstream(std::string(ZPH_BINARY_DIR) + "/client_host_flight.txt") << dump.str();
  std::ifstream expected(std::string(ZPH_SOURCE_DIR) + "/tests/testdata/client_host_flight.txt");
  std::stringstream want;
  want << expected.rdbuf();
  EXPECT_EQ(dump.str(), want.str()) << "the run's dump is build/client_host_flight.txt";

  session_SetExitRequest(1);
  EXPECT_EQ(mode->update(), 1);
  mode->exit();
  EXPECT_EQ(state_Chain.next, &kBriefing);
  EXPECT_EQ(Server.slots, nullptr);
  level_FreeFonts();
  if (bin_GameStrings) bin_Free(bin_GameStrings);
  bin_SetGameStrings(nullptr);
  emem_FreeTagged(tag_);
  mem_TempReset();
  terrain_Reset();
  session_SetExitRequest(0);
  state_ClearChain();
}

TEST_F(HostFlight, AnEightBitFlightFadesInAndOutOnTheHandDrivenClock) {
  const _APP_DESCRIPTOR descriptor = app_Descriptor;
  const _APP_START_WORDS words = app_StartWords;
  app_StartWords.resolution_given = 1;
  app_Descriptor.screen_width = 640, app_Descriptor.screen_height = 480, app_Descriptor.bytes_per_pixel = 1;
  accept_mission();
  const _SCREEN_DESC* mode = state_Chain.next;
  mode->init();
  ASSERT_EQ(disp_ScreenView.bytes, 1) << "the flight's display has 8 bits";
  // The first connected frame fades in: the palette it leaves is the level's, lit.
  int32_t faded_in_at = -1, lit = 0;
  for (int32_t tick = 1; tick <= 60; ++tick) {
    ASSERT_EQ(mode->update(), 0) << tick;
    const bool fade = client_State.connected && client_State.fade_pending;
    mode->draw();
    app_TickCount += 1;
    if (fade) {
      faded_in_at = tick;
      for (uint8_t c : pal_CurrentPalette) lit += c != 0;
    }
  }
  ASSERT_GE(faded_in_at, 1) << "the first connected frame fades in";
  EXPECT_GT(lit, 300) << "the fade ends at the level's palette, not a dark one";
  // The frame the flight shows uses the level's colours.
  std::vector<uint32_t> frame(640 * 480);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(plat_VideoLastFrame(frame.data(), static_cast<int32_t>(frame.size()), &w, &h));
  std::set<uint32_t> colours(frame.begin(), frame.begin() + w * h);
  EXPECT_GT(colours.size(), 4u) << "the aircraft and the status line drawn in 8 bits";
  ASSERT_NE(Player.object, nullptr);
  EXPECT_EQ(disp_ScreenView.bytes, 1);

  session_ExitRequest = 1;
  EXPECT_EQ(mode->update(), 1);
  mode->exit();
  EXPECT_EQ(state_Chain.next, &kBriefing);
  int32_t dark = 0;
  for (int32_t i = 0; i < 768; ++i) dark += pal_CurrentPalette[i] == 0;
  EXPECT_EQ(dark, 768) << "the flight fades out to black";
  level_FreeFonts();
  if (bin_GameStrings) bin_Free(bin_GameStrings);
  bin_GameStrings = nullptr;
  emem_FreeTagged(tag_);
  mem_TempReset();
  terrain_Reset();
  session_ExitRequest = 0;
  state_Chain = {};
  app_Descriptor = descriptor;
  app_StartWords = words;
}

}  // namespace
