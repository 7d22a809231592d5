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
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/terrain.h"
#include "platform/plat_video.h"
#include "session/client.h"
#include "session/client/client_update.h"
#include "session/net/gamemode.h"
#include "session/net/msgtypes.h"
#include "session/net/net_loop.h"
#include "session/net/wire.h"
#include "session/rules/mission_start.h"
#include "session/server.h"
#include "shell/app_hooks.h"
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
    app_Hooks.pump_frame = nullptr;  // the last second of a level passes at once on the hand-driven clock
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

// The main pool's and the E-library's figures.
struct MemoryFigures {
  uint32_t blocks = 0, used = 0, wasted = 0;
  int32_t named_blocks = 0, named_bytes = 0;
};
MemoryFigures memory_figures() {
  MemoryFigures f;
  mem_GetStats(&f.blocks, &f.used, &f.wasted);
  emem_GetStats(&f.named_blocks, &f.named_bytes);
  return f;
}

// What the client's level load finds when it starts on the new level (its cursor art comes first).
struct LevelLoadSeen {
  int32_t (*create_cursor)(const char*, const char*, const char*) = nullptr;
  const PALREF* dynamic_palette = nullptr;  // the remote aircraft's palette reference before the change
  int32_t loads = 0;
  bool views_clear = true;       // no view slot, viewed object or player's object left
  bool player_clear = true;      // the player's aircraft and targets let go of
  bool palette_released = true;  // the remote aircraft's palette reference no longer listed
};
LevelLoadSeen g_load;

int32_t look_at_level_load(const char* first, const char* second, const char* third) {
  ++g_load.loads;
  for (const _VIEW_SLOT* slot : view_Slots)
    if (slot && slot->object) g_load.views_clear = false;
  if (view_Object || view_PlayerObject) g_load.views_clear = false;
  if (Player.object || Player.target_count || Player.wreck) g_load.player_clear = false;
  for (const PALREF* p = pal_PalrefList.head; p; p = p->next)
    if (p == g_load.dynamic_palette) g_load.palette_released = false;
  return g_load.create_cursor ? g_load.create_cursor(first, second, third) : 0;
}

TEST_F(HostFlight, TenLevelChangesLeaveTheMemoryWhereTheFirstLevelHadItAndTheNewLevelFlies) {
  g_load = LevelLoadSeen{};
  g_load.create_cursor = level_Hooks.create_cursor;
  level_Hooks.create_cursor = look_at_level_load;
  accept_mission();
  const _SCREEN_DESC* mode = state_Chain.next;
  mode->init();
  auto tick = [mode](int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(mode->update(), 0);
      mode->draw();
      app_TickCount += 1;
    }
  };
  ASSERT_NO_FATAL_FAILURE(tick(20));
  ASSERT_TRUE(client_State.connected);
  const MemoryFigures first = memory_figures();
  for (int32_t change = 1; change <= 10; ++change) {
    SCOPED_TRACE("level change " + std::to_string(change));
    const uint32_t startup = Client.startup_id;
    // The start-up message's dynamic model (the seated aircraft's) lies in memory of its own, with its palette
    // reference; the level change releases both.
    const _DYMOD* dynamic = level_ClientDynamicModels.first;
    ASSERT_NE(dynamic, nullptr);
    ASSERT_NE(Level.model_slots[dynamic->slot], nullptr);
    g_load.dynamic_palette = Level.model_slots[dynamic->slot]->palette;
    ASSERT_TRUE(mem_InRange(g_load.dynamic_palette, dynamic->front_anchor, dynamic->back_anchor))
        << "the model's own palette reference";
    const int32_t palettes = pal_PalrefList.count;
    // The rules ask for the next level: the server sends the client a start-up message for it, the client's
    // second, which changes its level.
    const int32_t loads = g_load.loads;
    g_load.views_clear = g_load.player_clear = g_load.palette_released = true;
    Server.restart_request = 2;
    ASSERT_NO_FATAL_FAILURE(tick(20));
    EXPECT_EQ(g_load.loads, loads + 1);
    EXPECT_TRUE(g_load.views_clear) << "the views held objects of the released level";
    EXPECT_TRUE(g_load.player_clear) << "the player's globals held objects of the released level";
    EXPECT_TRUE(g_load.palette_released) << "the remote aircraft's palette reference was still listed";
    EXPECT_EQ(pal_PalrefList.count, palettes) << "the new level's dynamic model brings its own";
    EXPECT_EQ(level_ClientDynamicModels.count, 1);
    EXPECT_NE(Client.startup_id, startup) << "a start-up message for the new level";
    ASSERT_TRUE(client_State.connected);
    ASSERT_NE(Player.object, nullptr);
    EXPECT_EQ(view_PlayerObject, Player.object) << "the views follow the new level's aircraft";
    EXPECT_EQ(client_ReplicaCount(), 2);
    const MemoryFigures now = memory_figures();
    EXPECT_EQ(now.named_blocks, first.named_blocks) << "the E-library's blocks";
    EXPECT_EQ(now.named_bytes, first.named_bytes) << "the E-library's bytes";
    EXPECT_EQ(now.blocks, first.blocks) << "the main pool's blocks";
    EXPECT_EQ(now.used, first.used) << "the main pool's bytes";
  }
  // A flight in the new level: the client runs its frames, the aircraft stands at its start slot, and the
  // mission's units are there.
  const uint32_t frame = Client.frame;
  ASSERT_NO_FATAL_FAILURE(tick(120));
  EXPECT_GE(Client.frame, frame + 120);
  ASSERT_NE(Player.object, nullptr);
  EXPECT_EQ(Player.object->position.x, level_StartSlots.position[0].x);
  EXPECT_EQ(client_ReplicaCount(), 2);

  session_SetExitRequest(1);
  EXPECT_EQ(mode->update(), 1);
  mode->exit();
  EXPECT_EQ(state_Chain.next, &kBriefing);
  level_FreeFonts();
  if (bin_GameStrings) bin_Free(bin_GameStrings);
  bin_SetGameStrings(nullptr);
  emem_FreeTagged(tag_);
  mem_TempReset();
  terrain_Reset();
  session_SetExitRequest(0);
  state_ClearChain();
}

// The start-up packet that the server sent the local client, and one to hand the client in place of the server's
// next packet.
struct StartupTap {
  std::vector<uint8_t> startup;  // the first packet that held a start-up record
  uint32_t id_at = 0;            // the offset of that record's start-up id in the packet
  std::vector<uint8_t> inject;
};
StartupTap g_tap;

int32_t tapped_client_update() {
  if (Bridge.client_full && g_tap.startup.empty()) {
    _MSG_WALK walk;
    wire_WalkInit(&walk, Bridge.client_buffer, Bridge.client_length);
    _MSG_RECORD record;
    while (wire_NextRecord(&walk, &record))
      if (record.type == MSG_STARTUPDATA) {
        g_tap.startup.assign(Bridge.client_buffer, Bridge.client_buffer + Bridge.client_length);
        g_tap.id_at = static_cast<uint32_t>(record.body.data - Bridge.client_buffer) + 46;
      }
  }
  if (!g_tap.inject.empty()) {
    net_LoopToClient(g_tap.inject.data(), static_cast<uint32_t>(g_tap.inject.size()));
    g_tap.inject.clear();
  }
  return gamemode_Halves.client_update();
}

TEST_F(HostFlight, ASecondStartUpMessageChangesTheLevelLeavingNothingPointingIntoTheOldOneAndTheNewLevelFlies) {
  g_tap = StartupTap{};
  g_load = LevelLoadSeen{};
  g_load.create_cursor = level_Hooks.create_cursor;
  level_Hooks.create_cursor = look_at_level_load;
  _GAME_HALVES halves = gamemode_Halves;
  halves.client_update = tapped_client_update;
  gamemode_UseHalves(&halves);
  accept_mission();
  const _SCREEN_DESC* mode = state_Chain.next;
  mode->init();
  auto tick = [mode](int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(mode->update(), 0);
      mode->draw();
      app_TickCount += 1;
    }
  };
  ASSERT_NO_FATAL_FAILURE(tick(20));
  ASSERT_TRUE(client_State.connected);
  ASSERT_FALSE(g_tap.startup.empty()) << "the demo's start-up message";
  ASSERT_LE(g_tap.id_at + 4, g_tap.startup.size());
  const MemoryFigures first = memory_figures();
  const _DYMOD* dynamic = level_ClientDynamicModels.first;
  ASSERT_NE(dynamic, nullptr) << "the seated aircraft's dynamic model";
  g_load.dynamic_palette = Level.model_slots[dynamic->slot]->palette;
  ASSERT_TRUE(mem_InRange(g_load.dynamic_palette, dynamic->front_anchor, dynamic->back_anchor));
  const int32_t palettes = pal_PalrefList.count;

  // The same message again with start-up id 2: the client takes it as a new level.
  const uint32_t id = Client.startup_id + 1;
  g_tap.inject = g_tap.startup;
  for (int32_t b = 0; b < 4; ++b) g_tap.inject[g_tap.id_at + b] = static_cast<uint8_t>(id >> (8 * b));
  const int32_t loads = g_load.loads;
  g_load.views_clear = g_load.player_clear = g_load.palette_released = true;
  ASSERT_NO_FATAL_FAILURE(tick(1));
  EXPECT_EQ(Client.startup_id, id);
  EXPECT_EQ(g_load.loads, loads + 1) << "the client loaded its level again";
  EXPECT_TRUE(g_load.views_clear) << "the views held objects of the released level";
  EXPECT_TRUE(g_load.player_clear) << "the player's globals held objects of the released level";
  EXPECT_TRUE(g_load.palette_released) << "the dynamic model's palette reference was still listed";
  EXPECT_EQ(pal_PalrefList.count, palettes);
  ASSERT_NO_FATAL_FAILURE(tick(20));
  ASSERT_TRUE(client_State.connected);
  ASSERT_NE(Player.object, nullptr);
  EXPECT_EQ(view_PlayerObject, Player.object);
  const MemoryFigures again = memory_figures();
  EXPECT_EQ(again.blocks, first.blocks);
  EXPECT_EQ(again.used, first.used);
  EXPECT_EQ(again.named_blocks, first.named_blocks);
  EXPECT_EQ(again.named_bytes, first.named_bytes);
  // A flight in the new level.
  const uint32_t frame = Client.frame;
  ASSERT_NO_FATAL_FAILURE(tick(120));
  EXPECT_GE(Client.frame, frame + 120);
  EXPECT_EQ(client_ReplicaCount(), 2);

  session_SetExitRequest(1);
  EXPECT_EQ(mode->update(), 1);
  mode->exit();
  gamemode_UseHalves(nullptr);
  EXPECT_EQ(state_Chain.next, &kBriefing);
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

  session_SetExitRequest(1);
  EXPECT_EQ(mode->update(), 1);
  mode->exit();
  EXPECT_EQ(state_Chain.next, &kBriefing);
  int32_t dark = 0;
  for (int32_t i = 0; i < 768; ++i) dark += pal_CurrentPalette[i] == 0;
  EXPECT_EQ(dark, 768) << "the flight fades out to black";
  level_FreeFonts();
  if (bin_GameStrings) bin_Free(bin_GameStrings);
  bin_SetGameStrings(nullptr);
  emem_FreeTagged(tag_);
  mem_TempReset();
  terrain_Reset();
  session_SetExitRequest(0);
  state_ClearChain();
  app_Descriptor = descriptor;
  app_StartWords = words;
}

}  // namespace
