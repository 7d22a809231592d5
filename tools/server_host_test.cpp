// Host mode on the demo's first quick mission, headless: the real server half with a client half of the test's own
// that answers the start-up message and reports positions; the server's aircraft follows them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_run.h"
#include "cockpit/pit.h"
#include "cockpit/pit_views.h"
#include "cockpit/vcur.h"
#include "combat/acft.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/view/cam_flight.h"
#include "flight/view/view.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/terrain.h"
#include "graphics/tri.h"
#include "session/net/gamemode.h"
#include "session/net/msgtypes.h"
#include "session/net/net_loop.h"
#include "session/net/session_test_support.h"
#include "session/netmsg.h"
#include "session/rules/mission_start.h"
#include "session/server.h"
#include "shell/app_hooks.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/cfg.h"
#include "shell/clock.h"
#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "tools/demo_level_fixture.h"
#include "world/dcb.h"
#include "world/pak.h"
#include "world/terrain_blocks.h"

namespace {

// These tests drive host mode by hand: client_HostInit, then client_HostUpdate once per tick, then
// client_HostShutdown. A copy of gamemode_Halves keeps the server callbacks and swaps in the four
// test_client functions. Packets from the server arrive in test_client_update through
// netmsg_Receive, and send_player_data answers through net_LoopToServer. What the client saw and
// sent gathers in the global g_client, which a test must clear before it starts. Pool figures
// taken at the start are compared with those after clean-up, so releases belong in the test body,
// ahead of that comparison.
struct PoolFigures {
  uint32_t blocks = 0, used = 0, wasted = 0;
  int32_t named_blocks = 0, named_bytes = 0;
  // Lets EXPECT_EQ compare the five figures in one go, so a leak in either pool fails the test.
  bool operator==(const PoolFigures&) const = default;
};
PoolFigures figures() {
  PoolFigures f;
  mem_GetStats(&f.blocks, &f.used, &f.wasted);
  emem_GetStats(&f.named_blocks, &f.named_bytes);
  return f;
}

class HostServer : public DemoInstallationFixture {
 protected:
  // A failed mount returns from here at once, before any global is touched. The mission name and
  // the session flags must stand before a test calls client_HostInit, which loads the level.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(mount_demo());
    session_IsServer = session_IsLocal = session_IsMission = session_HasLocalPlayer = 1;
    level_ResetGlobals();
    Level.quick_mission = 1;
    std::snprintf(level_StartupMission, sizeof level_StartupMission, "z29m1.orf");
    acft_InstallBuiltIns();
    plane_RegistryInit();
    acft_ZephrDescribeChoice(&PlayerDescription, 1);
    app_InstallHooks();
    app_Hooks.pump_frame = nullptr;  // the last second of a level passes at once on the hand-driven clock
    pit_AssignViewSlots();
    // The tests release this tag with emem_FreeTagged before they compare the pools.
    tag_ = emem_NextTag();
    pak_SetInfoTag(tag_);
  }
  // Resets globals only; the tests have already given back their memory, because the pools are
  // compared before this runs.
  void TearDown() override {
    plane_RegistryShutdown();
    level_Hooks = {};
    disp_Shutdown();
    session_IsServer = session_IsLocal = session_IsMission = 0;
    level_StartupMission[0] = 0;
  }

  int32_t tag_ = 0;
};

// The test's client half: it answers the start-up message, then reports a position that moves along x.
struct TestClient {
  // Raised before it is sent, so the first report carries 1.
  uint32_t frame = 0;
  // Taken from the newest start-up message and echoed in the confirmation.
  uint32_t startup_id = 0;
  int32_t started = 0;
  // Starts at the position in the start-up message, then grows in x only.
  _FIX_VECTOR reported{};
  int32_t packets = 0;
  // Counts repeats too, which is how the tests tell a resend from silence.
  int32_t startups = 0;
  int32_t silent = 0;  // the client's packets are dropped: it answers nothing
  uint32_t first_startup_id = 0;
};
TestClient g_client;

// Builds one packet: a player data message of 64 bytes, counting its own type and length fields,
// then optionally a 12-byte confirmation, then a 4-byte end mark. That makes 68 bytes, or 80 with
// the confirmation. A field added to the first message must also change the 64.
void send_player_data(bool confirm) {
  TestBytes t;
  ++g_client.frame;
  const _FIX_VECTOR& p = g_client.reported;
  t.u16(MSG_PLAYERDATA).u16(64).v3(p.x, p.y, p.z).u16(0).u16(0).u16(0).u16(0);
  t.u8(1).u8(0).u8(0).u8(0).u8(1).u8(0).u32(g_client.frame).u32(0).u32(0x10000).u32(0);
  t.u16(0).u16(0).u16(0).zeros(12);
  if (confirm) t.u16(MSG_STARTUPCONFIRM).u16(12).u32(1).u32(g_client.startup_id);
  t.u16(0xFFFF).u16(0);
  net_LoopToServer(t.b.data(), static_cast<uint32_t>(t.b.size()));
}

// Seating happens inside client_HostInit, so the tests can look at slot 0 as soon as that returns.
void test_client_init() { gamemode_SeatLocalPlayer(); }
// Takes at most one packet per call and answers it with at most one report, so the client's pace
// follows the server's. With no packet, or one under 4 bytes, nothing is counted or sent.
int32_t test_client_update() {
  uint32_t length = 0, sender = 0;
  const uint8_t* packet = netmsg_Receive(1, &length, &sender);
  if (!packet || length < 4) return 0;
  ++g_client.packets;
  uint16_t type = static_cast<uint16_t>(packet[0] | packet[1] << 8);
  // The id ends at byte 49, hence the minimum of 50 bytes.
  if (type == MSG_STARTUPDATA && length >= 50) {
    ++g_client.startups;
    // The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
    // reach the sign bit of an int.
    g_client.startup_id = packet[46] | packet[47] << 8 | packet[48] << 16 | static_cast<uint32_t>(packet[49]) << 24;
    std::memcpy(&g_client.reported.x, packet + 12, 4);
    std::memcpy(&g_client.reported.y, packet + 16, 4);
    std::memcpy(&g_client.reported.z, packet + 20, 4);
    g_client.started = 1;
    if (g_client.startups == 1) g_client.first_startup_id = g_client.startup_id;
    // The message has been counted and its id stored by now, so a silent client still shows what
    // was resent.
    if (g_client.silent) return 0;
    send_player_data(true);
    return 0;
  }
  // Only x moves, so z can be compared exactly and the lag measured along one axis.
  g_client.reported.x += 0x40000;
  send_player_data(false);
  return 0;
}
void test_client_draw() {}
// Going back in the state chain is what the first test later checks through state_Chain.
void test_client_shutdown() { state_GoBack(); }

TEST_F(HostServer, TheLocalSlotEntersAndTheServersAircraftFollowsTheClient) {
  // Must come before client_HostInit, or the level's own memory would be part of the mark.
  PoolFigures before = figures();
  _GAME_HALVES halves = gamemode_Halves;
  halves.client_init = test_client_init;
  halves.client_update = test_client_update;
  halves.client_draw = test_client_draw;
  halves.client_shutdown = test_client_shutdown;
  gamemode_UseHalves(&halves);
  g_client = {};
  Server_RegisterNetCallbacks();
  client_HostInit();
  // Stops the test here on failure, because the next lines read through the pointer.
  ASSERT_NE(Server.slots, nullptr);
  _PLAYER_SLOT* slot = &Server.slots[0];
  ASSERT_EQ(slot->in_use, 1) << "the local player sits in slot 0";
  ASSERT_NE(slot->aircraft, nullptr);
  EXPECT_EQ(Server.packet_interval, 2);
  EXPECT_GT(Level.static_count, 0) << "the mission's statics";
  EXPECT_EQ(level_StartSlots.count, 1);
  // The player's aircraft, the friendly parked by the runway and the enemy tank: they reach clients as replicas.
  EXPECT_EQ(dcb_CountList(dcb_ServerWorld.active_head), 3);
  EXPECT_EQ(slot->aircraft->position.x, level_StartSlots.position[0].x);

  // With a packet interval of 2, 40 ticks give about 20 packets, which leaves room above the 15
  // asked for below.
  for (int32_t tick = 0; tick < 40; ++tick) {
    client_HostUpdate();
    client_HostDraw();
  }
  EXPECT_EQ(g_client.startups, 1) << "the start-up message goes once it is confirmed";
  EXPECT_EQ(slot->entered, 1u);
  EXPECT_EQ(slot->startup_due, 0u);
  EXPECT_GT(g_client.packets, 15);
  // The server's aircraft trails the newest report (still in the loopback) by less than two reports: it reaches
  // each reported position within one packet interval.
  int32_t gap = static_cast<int32_t>(static_cast<uint32_t>(g_client.reported.x) -
                                     static_cast<uint32_t>(slot->aircraft->position.x));
  // The subtraction is done unsigned, so coordinates that wrap around still give a small signed
  // gap.
  EXPECT_GT(gap, 0) << gap;
  EXPECT_LT(gap, 2 * 0x40000) << gap;
  EXPECT_EQ(slot->aircraft->position.z, g_client.reported.z);

  session_SetExitRequest(1);
  // The slots are gone after this, so the slot pointer must not be read again.
  client_HostShutdown();
  gamemode_UseHalves(nullptr);
  EXPECT_EQ(state_Chain.next, state_Chain.return_to);
  EXPECT_EQ(Server.slots, nullptr);
  level_FreeFonts();
  if (bin_GameStrings) bin_Free(bin_GameStrings);
  // Clears the global after the block is freed, so that the next test does not find a stale
  // pointer.
  bin_SetGameStrings(nullptr);
  emem_FreeTagged(tag_);
  mem_TempReset();
  terrain_Reset();
  EXPECT_EQ(figures(), before) << "the pools back at their marks";
}

TEST_F(HostServer, DroppingTheClientsPacketsKeepsTheSlotFromEnteringWhileTheStartUpIsResent) {
  PoolFigures before = figures();
  _GAME_HALVES halves = gamemode_Halves;
  halves.client_init = test_client_init;
  halves.client_update = test_client_update;
  halves.client_draw = test_client_draw;
  halves.client_shutdown = test_client_shutdown;
  gamemode_UseHalves(&halves);
  g_client = {};
  // Has to follow the reset of g_client, which would clear it.
  g_client.silent = 1;
  Server_RegisterNetCallbacks();
  client_HostInit();
  ASSERT_NE(Server.slots, nullptr);
  // 20 ticks at one send every second tick make the 10 start-up messages expected below.
  for (int32_t tick = 0; tick < 20; ++tick) client_HostUpdate();
  _PLAYER_SLOT* slot = &Server.slots[0];
  // Without a confirmation the slot stays in the entering state and the message stays due.
  EXPECT_EQ(slot->entering, 1u);
  EXPECT_EQ(slot->startup_due, 1u);
  EXPECT_EQ(g_client.startups, 10) << "every second frame";
  EXPECT_EQ(g_client.startup_id, g_client.first_startup_id) << "the same message again, not a new one";
  session_SetExitRequest(1);
  client_HostShutdown();
  gamemode_UseHalves(nullptr);
  level_FreeFonts();
  if (bin_GameStrings) bin_Free(bin_GameStrings);
  bin_SetGameStrings(nullptr);
  emem_FreeTagged(tag_);
  mem_TempReset();
  terrain_Reset();
  EXPECT_EQ(figures(), before);
}

TEST_F(HostServer, TheNextLevelLoadsTheMissionAgainAndSeatsThePlayerAnewWithinTheSameMemory) {
  PoolFigures before = figures();
  _GAME_HALVES halves = gamemode_Halves;
  halves.client_init = test_client_init;
  halves.client_update = test_client_update;
  halves.client_draw = test_client_draw;
  halves.client_shutdown = test_client_shutdown;
  gamemode_UseHalves(&halves);
  g_client = {};
  Server_RegisterNetCallbacks();
  client_HostInit();
  ASSERT_NE(Server.slots, nullptr);
  _PLAYER_SLOT* slot = &Server.slots[0];
  for (int32_t tick = 0; tick < 20; ++tick) client_HostUpdate();
  // The rest of the test is about a player who was already in, so it stops if entry failed.
  ASSERT_EQ(slot->entered, 1u);
  // Taken with the level loaded and the player entered, as the yardstick for the reload.
  const PoolFigures first_level = figures();
  const uint32_t round = Server.round;
  const uint32_t first_startup = g_client.startup_id;

  // The rules ask for the next level; the rotation names the same mission here.
  Server.restart_request = 2;
  // A single update carries out the whole restart: it raises the round, clears the request and
  // loads the level.
  client_HostUpdate();
  EXPECT_EQ(Server.round, round + 1);
  EXPECT_EQ(Server.restart_request, 0);
  // The level's memory is taken again in the same amount, and the models' part records in the E-library too.
  const PoolFigures next_level = figures();
  EXPECT_EQ(next_level.blocks, first_level.blocks);
  EXPECT_EQ(next_level.used, first_level.used);
  EXPECT_EQ(next_level.named_blocks, first_level.named_blocks);
  EXPECT_EQ(next_level.named_bytes, first_level.named_bytes);
  EXPECT_GT(Level.static_count, 0);
  EXPECT_EQ(level_StartSlots.count, 1);
  EXPECT_EQ(dcb_CountList(dcb_ServerWorld.active_head), 3) << "the player's aircraft and the mission's two units";
  // The slot pointer dates from before the restart, so this relies on the slot array staying in
  // place while the aircraft is replaced.
  ASSERT_NE(slot->aircraft, nullptr);
  EXPECT_EQ(slot->aircraft, Server.last_aircraft) << "a new aircraft from the new level's player pool";
  EXPECT_EQ(slot->aircraft->position.x, level_StartSlots.position[0].x);
  EXPECT_EQ(slot->aircraft->position.z, level_StartSlots.position[0].z);
  EXPECT_EQ(slot->entered, 0u) << "the player enters the new level again";
  EXPECT_EQ(slot->startup_due, 1u);

  for (int32_t tick = 0; tick < 20; ++tick) client_HostUpdate();
  EXPECT_EQ(g_client.startups, 2) << "a new start-up message for the new level";
  // A resend keeps its id, as the silent test shows; a new level must bring a different one.
  EXPECT_NE(g_client.startup_id, first_startup);
  EXPECT_EQ(slot->entered, 1u);

  session_SetExitRequest(1);
  client_HostShutdown();
  gamemode_UseHalves(nullptr);
  level_FreeFonts();
  if (bin_GameStrings) bin_Free(bin_GameStrings);
  bin_SetGameStrings(nullptr);
  emem_FreeTagged(tag_);
  mem_TempReset();
  terrain_Reset();
  EXPECT_EQ(figures(), before) << "the pools back at their marks";
}

}  // namespace
