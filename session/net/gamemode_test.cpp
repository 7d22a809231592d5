// Host mode over test halves: the loopback's timing, the mode's start and end, a run under the state loop.
#include "session/net/gamemode.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "app/state.h"
#include "app/wnd.h"
#include "app/wnd_test_support.h"
#include "flight/model/plane.h"
#include "session/net.h"
#include "session/net/net_driver.h"
#include "session/net/net_loop.h"
#include "session/net/session_test_support.h"
#include "session/netmsg.h"
#include "session/server/server_local.h"
#include "shell/session_flags.h"

namespace {

// What the test halves saw and how they answer; cleared by each test.
struct HalfTrace {
  std::vector<std::string> calls;
  std::vector<uint32_t> server_got;  // client frames of the packets the server received, by tick
  std::vector<uint32_t> client_got;  // server frames of the packets the client received
  std::vector<uint32_t> senders;     // senders of the server's packets
  uint32_t server_frame = 0;
  int32_t server_result = 0;  // what the server tick answers
  int32_t client_ticks = 0;
  int32_t end_after = 0;              // the client update answers 1 at this tick (0: never)
  int32_t draw_advances_clock = 0;    // each client frame puts one tick on the game clock
  uint32_t pool_ids_after_first = 0;  // the main pool's allocation counter after the first tick
  uint32_t pool_ids_at_end = 0;
  uint32_t seated_size = 0;
  const void* seated_data = nullptr;
};
HalfTrace t;

// The client frame that a packet's player data carry (offset 30), or 0 for another packet.
uint32_t player_frame(const uint8_t* packet, uint32_t length) {
  _MSG_WALK walk;
  wire_WalkInit(&walk, packet, length);
  _MSG_RECORD r;
  if (!wire_NextRecord(&walk, &r) || r.type != MSG_PLAYERDATA) return 0;
  wire_Skip(&r.body, 26);
  return wire_ReadU32(&r.body);
}

void server_init() { t.calls.push_back("server init"); }
int32_t server_tick() {
  t.server_frame++;
  uint32_t length, sender;
  while (const uint8_t* p = netmsg_Receive(0, &length, &sender)) {
    t.server_got.push_back(player_frame(p, length));
    t.senders.push_back(sender);
  }
  // The server's packet for the local slot: player info with its frame, then the end mark.
  TestBytes packet;
  packet.u16(MSG_PLAYERINFO).u16(16).u32(t.server_frame).u32(0).u32(0).u16(0xffff).u16(0);
  net_LoopToClient(packet.b.data(), static_cast<uint32_t>(packet.b.size()));
  return t.server_result;
}
void server_draw() { t.calls.push_back("server draw"); }
void server_shutdown() { t.calls.push_back("server shutdown"); }
void server_seat(const _NET_JOIN_ARGS* args) {
  t.calls.push_back("seat");
  t.seated_data = args->joined_data;
  t.seated_size = args->joined_size;
}
DCB* server_find(uint32_t) { return nullptr; }
void server_restart() { t.calls.push_back("restart"); }

void client_init() {
  t.calls.push_back("client init");
  ASSERT_TRUE(client_InitMessages());
  Client.frame = 1;
  Client.send_shift = 1;
  gamemode_SeatLocalPlayer();
}
int32_t client_update() {
  uint32_t length, sender;
  while (const uint8_t* p = netmsg_Receive(1, &length, &sender)) {
    _WIRE_READER r;
    wire_ReaderInit(&r, p, length);
    wire_Skip(&r, 4);
    t.client_got.push_back(wire_ReadU32(&r));
  }
  if ((Client.frame & 1) == 0) client_SendPacket();
  Client.frame++;
  t.client_ticks++;
  if (t.client_ticks == 1) t.pool_ids_after_first = mem_CurrentPool()->next_id;
  if (t.end_after && t.client_ticks >= t.end_after) {
    t.pool_ids_at_end = mem_CurrentPool()->next_id;
    return 1;
  }
  return 0;
}
void client_draw() {
  if (t.draw_advances_clock) app_TickCount += 1;
}
void client_shutdown() {
  t.calls.push_back("client shutdown");
  client_ClearMessages();
  state_GoBack();
}

const _GAME_HALVES kTestHalves = {server_init,   server_tick, server_draw,    server_shutdown,
                                  server_seat,   server_find, server_restart, client_init,
                                  client_update, client_draw, client_shutdown};

bool bridge_is_zero() {
  _BRIDGE zero{};
  return std::memcmp(&Bridge, &zero, sizeof zero) == 0;
}

class HostMode : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    t = HalfTrace{};
    mark_ = mem_Alloc(0, 4, 0, "test host mark");
    gamemode_UseHalves(&kTestHalves);
    session_IsServer = session_IsLocal = session_IsMission = session_HasLocalPlayer = 1;
    Client = {};
  }
  void TearDown() override {
    gamemode_UseHalves(nullptr);
    session_IsServer = session_IsLocal = session_IsMission = 0;
    session_SetExitRequest(0);
    Client = {};
    Bridge = {};
    mem_ReleaseFrom(mark_);
  }
  void* mark_ = nullptr;
};

TEST_F(HostMode, TheClientsPacketArrivesATickLaterTheServersInTheSameTick) {
  client_HostInit();
  EXPECT_EQ(t.calls, (std::vector<std::string>{"server init", "client init", "seat"}));
  EXPECT_EQ(t.seated_data, &PlayerDescription);
  EXPECT_EQ(t.seated_size, 1340u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(client_HostUpdate(), 0);
  // The client sends on frames 2 and 4 (ticks 2 and 4); the server takes each a tick later.
  EXPECT_EQ(t.server_got, (std::vector<uint32_t>{2}));
  EXPECT_EQ(t.senders, (std::vector<uint32_t>{0}));
  EXPECT_EQ(t.client_got, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(client_HostUpdate(), 0);
  EXPECT_EQ(t.server_got, (std::vector<uint32_t>{2, 4}));
  client_HostShutdown();
  EXPECT_TRUE(bridge_is_zero());
}

TEST_F(HostMode, ASecondPacketOverwritesTheFirstAndTheServersResultDoesNotEndTheMode) {
  client_HostInit();
  TestBytes first, second;
  first.u16(0xffff).u16(0);
  second.u16(MSG_PLAYERDATA).u16(64).zeros(60).u16(0xffff).u16(0);
  EXPECT_EQ(net_LoopToServer(first.b.data(), 4), 0);
  EXPECT_EQ(net_LoopToServer(second.b.data(), 68), 0);
  uint32_t length = 0, sender = 9;
  const uint8_t* p = netmsg_Receive(0, &length, &sender);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(length, 68u);
  EXPECT_EQ(sender, 0u);
  EXPECT_EQ(p[0], MSG_PLAYERDATA);
  EXPECT_EQ(netmsg_Receive(0, &length, &sender), nullptr);
  EXPECT_EQ(length, 0u);
  // A packet longer than the buffer is refused and leaves the slot as it was.
  std::vector<uint8_t> huge(NET_PACKET_MAX + 1, 0);
  EXPECT_EQ(net_LoopToClient(huge.data(), static_cast<uint32_t>(huge.size())), 1);

  t.server_result = 1;
  EXPECT_EQ(client_HostUpdate(), 0);
  t.end_after = 2;
  EXPECT_EQ(client_HostUpdate(), 1);
  client_HostDraw();
  client_HostShutdown();
  EXPECT_EQ(t.calls.back(), "server shutdown");
  EXPECT_EQ(t.calls[t.calls.size() - 2], "client shutdown");
  EXPECT_TRUE(bridge_is_zero());
}

TEST_F(HostMode, TheServerReachesTheLocalClientOnlyWhileHostModeRuns) {
  // Without host mode the server has no local client to tell of its aircraft's death.
  ASSERT_TRUE(client_InitMessages());
  Server_ReportPlayerDeath();
  EXPECT_EQ(Client.msg_list, nullptr);
  client_ClearMessages();

  client_HostInit();
  ASSERT_EQ(Client.msg_list, nullptr);
  Server_ReportPlayerDeath();
  EXPECT_NE(Client.msg_list, nullptr) << "the death goes to the mission triggers as a client record";
  client_HostShutdown();

  ASSERT_TRUE(client_InitMessages());
  Server_ReportPlayerDeath();
  EXPECT_EQ(Client.msg_list, nullptr) << "host mode took its links back when it ended";
  client_ClearMessages();
}

// Fills the main pool with small blocks; frees a run of them when room for one buffer is wanted.
std::vector<void*> fill_pool(int room_for_buffers) {
  std::vector<void*> blocks;
  while (void* b = mem_Alloc(1024, 4, 0, "filler")) blocks.push_back(b);
  int freed = 0;
  for (size_t i = 0; room_for_buffers > 0 && freed < 17 && i < blocks.size(); ++i, ++freed) mem_Free(blocks[i]);
  return blocks;
}

TEST_F(HostMode, AFailedBufferStartsNeitherHalfAndTheFirstUpdateEnds) {
  static const _SCREEN_DESC back = {nullptr, nullptr, nullptr, nullptr, 0};
  for (int room : {0, 1}) {
    SCOPED_TRACE(room);
    SetUp();
    fill_pool(room);
    state_SetReturnTo(&back);
    state_SetNext(nullptr);
    client_HostInit();
    EXPECT_EQ(room == 1, Bridge.server_buffer != nullptr);
    EXPECT_EQ(Bridge.client_buffer, nullptr);
    EXPECT_EQ(session_ExitRequest, 1);
    EXPECT_EQ(client_HostUpdate(), 1);
    client_HostDraw();
    client_HostShutdown();
    EXPECT_TRUE(t.calls.empty());
    EXPECT_EQ(state_Chain.next, &back);
    EXPECT_TRUE(bridge_is_zero());
    TearDown();
  }
  state_ClearChain();
}

// The front end of the run: it chooses host mode as the Parts' front end does and names itself
// as the record to come back to; coming back ends the loop.
int g_front_end_entries = 0;
// One tick put on the clock from the window thread's queue, as the clock's timer would.
void post_tick() {
  plat_PostRoutine(
      app_State.main_window, [](intptr_t) { app_TickCount += 1; }, 0);
}
void front_end_init() {
  post_tick();
  if (++g_front_end_entries > 1) return;
  session_IsServer = session_IsLocal = session_IsMission = session_HasLocalPlayer = 1;
  state_SetGameMode(&client_HostMode);
}
int32_t front_end_update() { return 1; }
void front_end_exit();
const _SCREEN_DESC kFrontEnd = {front_end_init, front_end_update, nullptr, front_end_exit, 0};
void front_end_exit() {
  if (g_front_end_entries > 1) {
    state_SetNext(nullptr);
    return;
  }
  state_SetReturnTo(&kFrontEnd);
  state_SetNext(state_Chain.game_mode);
  post_tick();
}

TEST_F(HostMode, RunsFourHundredTicksUnderTheStateLoopAndGoesBack) {
  test_MainWindow();
  test_Pump();
  wnd_ResetState();
  app_SetTimeCompression(1);
  app_TickCount = 5000;
  g_front_end_entries = 0;
  t.end_after = 400;
  t.draw_advances_clock = 1;
  state_RunChain(&kFrontEnd);
  EXPECT_EQ(g_front_end_entries, 2);
  EXPECT_EQ(t.client_ticks, 400);
  // The client sent on its 200 even frames; the server took all but the last, a tick late.
  ASSERT_EQ(t.server_got.size(), 199u);
  for (size_t i = 0; i < t.server_got.size(); ++i) EXPECT_EQ(t.server_got[i], 2 * (i + 1));
  ASSERT_EQ(t.client_got.size(), 400u);
  EXPECT_EQ(t.client_got.back(), 400u);
  EXPECT_EQ(t.pool_ids_at_end, t.pool_ids_after_first);
  EXPECT_TRUE(bridge_is_zero());
}

}  // namespace

namespace {

// A driver that is initialised and holds a packet; it counts what it is asked.
struct DriverUse {
  int sends = 0;
  int receives = 0;
};
DriverUse g_use;
int32_t fake_init() {
  net_State.initialised = 1;
  return 0;
}
// One stray packet for the first receive, then nothing.
const uint8_t* fake_receive(uint32_t* length, uint32_t* sender) {
  static const uint8_t stray[4] = {0xff, 0xff, 0, 0};
  if (g_use.receives++ > 0) return nullptr;
  *length = 4;
  *sender = 77;
  return stray;
}
int32_t fake_send(const void*, uint32_t) { return g_use.sends++, 0; }
int32_t fake_send_to(const void*, uint32_t, uint32_t) { return g_use.sends++, 0; }

TEST_F(HostMode, ASinglePlayerFlightNeitherSendsNorTakesThroughTheDriver) {
  static _NET_DRIVER recording = net_DirectPlayDriver;
  recording.init = fake_init;
  recording.receive = fake_receive;
  recording.send_to_server = recording.send_to_server_guaranteed = fake_send;
  recording.send_to_all = fake_send;
  recording.send_to_player = recording.send_to_player_guaranteed = fake_send_to;
  net_UseDriverTables(&recording, &recording);
  g_use = {};
  ASSERT_EQ(net_Init(), 0);
  client_HostInit();
  for (int i = 0; i < 40; ++i) client_HostUpdate();
  client_HostShutdown();
  EXPECT_EQ(g_use.sends, 0);
  EXPECT_EQ(g_use.receives, 0);
  EXPECT_EQ(t.server_got.size(), 19u);
  EXPECT_EQ(t.senders, std::vector<uint32_t>(19, 0));
  // A host of a network game asks the driver first, on both sides.
  session_IsMission = 0;
  client_HostInit();
  client_HostUpdate();
  client_HostShutdown();
  EXPECT_GT(g_use.receives, 0);
  EXPECT_EQ(g_use.sends, 0);
  net_UseDriverTables(nullptr, nullptr);
}

}  // namespace
