// Host mode over test halves: the loopback's timing, the mode's start and end.
#include "session/net/gamemode.h"

#include <gtest/gtest.h>

#include <vector>

#include "flight/model/plane.h"
#include "session/net.h"
#include "session/net/gamemode_test_support.h"
#include "session/net/net_driver.h"
#include "session/net/net_loop.h"
#include "session/server/server_local.h"
#include "shell/session_flags.h"

namespace {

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
