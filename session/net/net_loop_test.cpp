// The loopback's two ends: each sends only its own way, answers as a driver does, and a closed loopback refuses.
#include "session/net/net_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "session/net/session_test_support.h"
#include "shell/mem.h"

namespace {

// Runs the loopback through its two driver tables, and once through net_LoopToServer directly,
// with everything meeting in the single global Bridge. The fixture prepares the pools, takes a
// mark and opens the loopback before each test, then closes it and releases the pool back to the
// mark. Within a test, a packet sent by one end is picked up at the other by the take helper,
// whose result is compared as one value. The tests depend on a slot being emptied by the take,
// since later checks reuse the same slots.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    // Allocated before net_LoopOpen takes its buffers, so the release from this mark in TearDown
    // covers them and whatever was allocated after them.
    mark_ = mem_Alloc(0, 4, 0, "loopback test mark");
    ASSERT_EQ(net_LoopOpen(), 0);
  }
  void TearDown() override {
    net_LoopClose();
    mem_ReleaseFrom(mark_);
  }
  void* mark_ = nullptr;
};

// What an end's receive answers: the packet's first byte, its length and sender, or -1 for none.
struct Taken {
  int32_t first;
  uint32_t length, sender;
  bool operator==(const Taken&) const = default;
};
Taken take(const _NET_DRIVER& end) {
  // Neither 99 is an expected answer: an end with no packet has to write 0 to both, or the
  // comparison with {-1, 0, 0} fails.
  uint32_t length = 99, sender = 99;
  const uint8_t* p = end.receive(&length, &sender);
  // A byte read from a packet is 0 to 255, so -1 cannot be mistaken for a first byte.
  return {p ? p[0] : -1, length, sender};
}

TEST_F(Loopback, EachEndSendsOnlyItsWayAndTheOtherTakesItOnce) {
  // The two packets differ in first byte and in length (3 against 5), so a packet landing in the
  // wrong slot shows in both values.
  const uint8_t to_server[3] = {0x11, 2, 3}, to_client[5] = {0x22, 0, 0, 0, 9};
  EXPECT_EQ(net_LoopClientEnd.get_message_count(), 0);
  EXPECT_EQ(take(net_LoopClientEnd), (Taken{-1, 0, 0}));

  // The client's end reaches the server and no player; the server's end reaches player 0 alone.
  EXPECT_EQ(net_LoopClientEnd.send_to_player(to_client, 5, 0), 1);
  EXPECT_EQ(net_LoopClientEnd.send_to_all(to_client, 5), 1);
  EXPECT_EQ(net_LoopServerEnd.send_to_server(to_server, 3), 1);
  EXPECT_EQ(net_LoopServerEnd.send_to_player(to_client, 5, 3), 1);
  // A refused send must not fill a slot either; one stray packet at either end would make the sum
  // 1.
  EXPECT_EQ(net_LoopServerEnd.get_message_count() + net_LoopClientEnd.get_message_count(), 0);

  EXPECT_EQ(net_LoopClientEnd.send_to_server(to_server, 3), 0);
  EXPECT_EQ(net_LoopServerEnd.get_message_count(), 1);
  EXPECT_EQ(net_LoopClientEnd.get_message_count(), 0);
  EXPECT_EQ(take(net_LoopServerEnd), (Taken{0x11, 3, 0}));
  // The second take finds nothing because the first cleared the slot.
  EXPECT_EQ(take(net_LoopServerEnd), (Taken{-1, 0, 0}));

  // The server's end has three ways to the local player: plain, guaranteed and to all. Each must
  // deliver the same packet.
  for (uint32_t player_send : {0u, 1u, 2u}) {
    SCOPED_TRACE(player_send);
    int32_t sent = player_send == 0   ? net_LoopServerEnd.send_to_player(to_client, 5, 0)
                   : player_send == 1 ? net_LoopServerEnd.send_to_player_guaranteed(to_client, 5, 0)
                                      : net_LoopServerEnd.send_to_all(to_client, 5);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(take(net_LoopServerEnd), (Taken{-1, 0, 0}));
    EXPECT_EQ(take(net_LoopClientEnd), (Taken{0x22, 5, 0}));
  }
  // A whole 16 KB packet fits; one byte more is refused and the slot stays empty.
  std::vector<uint8_t> big(NET_PACKET_MAX + 1, 0x33);
  // The vector really holds NET_PACKET_MAX + 1 bytes, so the length passed here never exceeds the
  // memory behind it.
  EXPECT_EQ(net_LoopClientEnd.send_to_server_guaranteed(big.data(), NET_PACKET_MAX + 1), 1);
  EXPECT_EQ(take(net_LoopServerEnd), (Taken{-1, 0, 0}));
  EXPECT_EQ(net_LoopClientEnd.send_to_server_guaranteed(big.data(), NET_PACKET_MAX), 0);
  EXPECT_EQ(take(net_LoopServerEnd), (Taken{0x33, NET_PACKET_MAX, 0}));
}

TEST_F(Loopback, NeitherEndListsSessionsMakesPlayersOrHasATransport) {
  for (const _NET_DRIVER* end : {&net_LoopServerEnd, &net_LoopClientEnd}) {
    SCOPED_TRACE(end == &net_LoopServerEnd ? "server's end" : "client's end");
    const uint8_t id[16] = {};
    // The failure value depends on the slot: null where a pointer is returned, -1 for the session
    // calls and the server id wait, 1 for the connection, player and port calls. Only init answers
    // 0.
    EXPECT_EQ(end->add_session("s", id, id, 0, 1, 2, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(end->find_session(id), nullptr);
    EXPECT_EQ(end->find_session_by_index(0), nullptr);
    EXPECT_EQ(end->init(), 0);
    EXPECT_EQ(end->connect_tcpip(nullptr), 1);
    EXPECT_EQ(end->start_enum_sessions(), -1);
    EXPECT_EQ(end->join_session(nullptr, ""), -1);
    EXPECT_EQ(end->host_session("s", 0, 2, "", 0, 0, 0, 0), -1);
    EXPECT_EQ(end->create_player("p", 0, nullptr, 0), 1);
    EXPECT_EQ(end->get_player_name(0), nullptr);
    EXPECT_EQ(end->wait_server_id(1), -1);
    EXPECT_EQ(end->set_ports(1, 2), 1);
  }
}

TEST_F(Loopback, AClosedLoopbackRefusesEverySendAndHoldsNothing) {
  const uint8_t packet[4] = {0xff, 0xff, 0, 0};
  // This packet is deliberately left untaken, so the close has a full slot to clear.
  EXPECT_EQ(net_LoopToServer(packet, 4), 0);
  net_LoopClose();
  const _BRIDGE zero{};
  EXPECT_EQ(std::memcmp(&Bridge, &zero, sizeof zero), 0);
  EXPECT_EQ(take(net_LoopServerEnd), (Taken{-1, 0, 0}));
  EXPECT_EQ(net_LoopClientEnd.send_to_server(packet, 4), 1);
  EXPECT_EQ(net_LoopServerEnd.send_to_player(packet, 4, 0), 1);
  EXPECT_EQ(take(net_LoopServerEnd), (Taken{-1, 0, 0}));
  EXPECT_EQ(take(net_LoopClientEnd), (Taken{-1, 0, 0}));
  // Opening again starts from a clean block.
  ASSERT_EQ(net_LoopOpen(), 0);
  EXPECT_EQ(Bridge.server_full + Bridge.client_full, 0);
  // The packet sent before the close began with 0xff, so a leftover would not read as 0.
  EXPECT_EQ(Bridge.server_buffer[0], 0);
}

}  // namespace
