// The network transport between two hosts of one process on 127.0.0.1: connections, channels, the busy queue,
// datagrams, the port mapping and the loopback-only rule.
#include "platform/plat_net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs a server and a client host in one process and one thread, so traffic moves only while a
// test calls into the transport. The fixture opens both hosts on ephemeral ports; run polls them
// in turn and appends what they report to at_server and at_client, and the tests judge by those
// lists. connect comes first wherever a test needs a connection, since it supplies the two ids.
// The port mapping test stands outside the fixture because it sets the environment before it opens
// its hosts.
constexpr uint32_t kLoopback = 0x7f000001u;

// An event kept past its poll. The bytes are copied because the event's data pointer lasts only
// until the next plat_NetNextEvent on that host.
struct Seen {
  PLAT_NET_EVENT_KIND kind;
  uint32_t connection;
  int32_t channel;
  std::vector<uint8_t> data;
};

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat_NetStart());
    server_ = plat_NetOpenHost(0, 4);
    client_ = plat_NetOpenHost(0, 1);
    ASSERT_NE(server_, 0);
    ASSERT_NE(client_, 0);
    port_ = plat_NetHostPort(server_);
  }
  void TearDown() override {
    plat_NetCloseHost(client_);
    plat_NetCloseHost(server_);
  }
  // Services both hosts for up to ms, until the condition holds.
  bool run(int32_t ms, const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      PLAT_NET_EVENT e;
      while (plat_NetNextEvent(server_, &e)) at_server.push_back(copy(e));
      while (plat_NetNextEvent(client_, &e)) at_client.push_back(copy(e));
      // Tested after both hosts are drained and before the deadline, so even a wait of 0 ms makes
      // one full pass, and a condition met in the last pass still counts.
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  static Seen copy(const PLAT_NET_EVENT& e) {
    return {e.kind, e.connection, e.channel, std::vector<uint8_t>(e.data, e.data + e.size)};
  }
  static size_t count(const std::vector<Seen>& seen, PLAT_NET_EVENT_KIND kind) {
    size_t n = 0;
    for (const Seen& s : seen) n += s.kind == kind;
    return n;
  }
  // Connects the client; the client's and the server's ids of the connection.
  void connect(uint32_t* mine, uint32_t* theirs) {
    *mine = plat_NetConnect(client_, kLoopback, port_);
    ASSERT_NE(*mine, 0u);
    ASSERT_TRUE(
        run(2000, [&] { return count(at_server, PLAT_NET_CONNECTED) && count(at_client, PLAT_NET_CONNECTED); }));
    // The two ends know the connection by their own ids: the client's comes from plat_NetConnect,
    // the server's only from its CONNECTED event.
    for (const Seen& s : at_server)
      if (s.kind == PLAT_NET_CONNECTED) *theirs = s.connection;
  }
  PLAT_NET_HOST server_ = 0, client_ = 0;
  uint16_t port_ = 0;
  std::vector<Seen> at_server, at_client;
};

TEST_F(Transport, MessagesCrossBothChannelsWholeAndTheReliableOnesInOrder) {
  uint32_t mine = 0, theirs = 0;
  connect(&mine, &theirs);
  std::vector<uint8_t> big(16384);
  // The pattern runs 0, 31, 62 and so on modulo 256, and repeats only after 256 bytes, so a
  // fragment lost or put at a wrong offset is likely to show in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31);
  EXPECT_EQ(plat_NetSend(mine, PLAT_NET_UNRELIABLE, big.data(), 16384), PLAT_NET_SENT);
  // Sends the address of the loop variable, which changes after the call: receiving 0 to 9 also
  // shows that the byte was taken before plat_NetSend returned.
  for (uint8_t n = 0; n < 10; ++n) EXPECT_EQ(plat_NetSend(mine, PLAT_NET_RELIABLE, &n, 1), PLAT_NET_SENT);
  EXPECT_EQ(plat_NetSend(theirs, PLAT_NET_RELIABLE, big.data(), 16384), PLAT_NET_SENT);
  ASSERT_TRUE(
      run(2000, [&] { return count(at_server, PLAT_NET_MESSAGE) == 11 && count(at_client, PLAT_NET_MESSAGE); }));
  std::vector<uint8_t> order;
  for (const Seen& s : at_server) {
    if (s.kind != PLAT_NET_MESSAGE) continue;
    EXPECT_EQ(s.connection, theirs);
    // Only the reliable channel's order is checked; the big unreliable message may arrive anywhere
    // among the ten. at(0) throws on an empty message instead of reading past its end.
    if (s.channel == PLAT_NET_RELIABLE) order.push_back(s.data.at(0));
    if (s.channel == PLAT_NET_UNRELIABLE) {
      EXPECT_EQ(s.data, big);
    }
  }
  EXPECT_EQ(order, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // What a connection refuses: another channel, a message over the limit, an unknown connection.
  EXPECT_EQ(plat_NetSend(mine, 2, big.data(), 1), PLAT_NET_FAILED);
  // One byte over the limit: 16384 + 256 + 1 = 16641.
  std::vector<uint8_t> over(PLAT_NET_MESSAGE_MAX + 1);
  EXPECT_EQ(plat_NetSend(mine, PLAT_NET_RELIABLE, over.data(), static_cast<uint32_t>(over.size())), PLAT_NET_FAILED);
  EXPECT_EQ(plat_NetSend(999999, PLAT_NET_RELIABLE, big.data(), 1), PLAT_NET_FAILED);
}

TEST_F(Transport, PastTheQueueLimitASendAnswersBusyUntilTheQueueDrains) {
  uint32_t mine = 0, theirs = 0;
  connect(&mine, &theirs);
  std::vector<uint8_t> big(16384, 7);
  int32_t sent = 0, result = PLAT_NET_SENT;
  // Nothing services the hosts between these sends, so the queue only grows. The cap of 16 ends
  // the loop if busy never comes.
  while (result == PLAT_NET_SENT && sent < 16) {
    result = plat_NetSend(mine, PLAT_NET_RELIABLE, big.data(), 16384);
    if (result == PLAT_NET_SENT) ++sent;
  }
  EXPECT_EQ(result, PLAT_NET_BUSY);
  // The limit is tested against what already waits, not against the sum with the new message.
  // After four sends 4 * 16384 = 65536 bytes wait, which is not more than the limit, so the fifth
  // is taken; with 81920 waiting, the sixth is busy.
  EXPECT_EQ(sent, 5) << "four queue 64 KB; the fifth passes the limit";
  EXPECT_GT(plat_NetQueuedBytes(mine), PLAT_NET_QUEUE_LIMIT);
  // Reliable bytes count as queued until they are delivered, so the arrival of the five messages
  // alone does not prove an empty queue; both are awaited.
  ASSERT_TRUE(run(3000, [&] { return count(at_server, PLAT_NET_MESSAGE) == 5 && plat_NetQueuedBytes(mine) == 0; }));
  EXPECT_EQ(plat_NetSend(mine, PLAT_NET_RELIABLE, big.data(), 16384), PLAT_NET_SENT);
}

TEST_F(Transport, DatagramsReachTheHostsPortAndTheConnectionsAreNotDisturbed) {
  uint32_t mine = 0, theirs = 0;
  connect(&mine, &theirs);
  const char query[] = "who is there";
  // sizeof counts the closing zero, which lets the receiving side below build a string from the
  // raw bytes.
  ASSERT_TRUE(plat_NetSendDatagram(client_, kLoopback, port_, query, sizeof query));
  ASSERT_TRUE(run(1000, [&] { return count(at_server, PLAT_NET_DATAGRAM) == 1; }));
  const Seen* got = nullptr;
  // The pointer leads into at_server, which a later run may reallocate, so it is used only before
  // the next run.
  for (const Seen& s : at_server)
    if (s.kind == PLAT_NET_DATAGRAM) got = &s;
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->data.data())), query);
  std::vector<uint8_t> over(PLAT_NET_DATAGRAM_MAX + 1);
  EXPECT_FALSE(plat_NetSendDatagram(client_, kLoopback, port_, over.data(), static_cast<uint32_t>(over.size())));
  uint8_t one = 1;
  EXPECT_EQ(plat_NetSend(mine, PLAT_NET_RELIABLE, &one, 1), PLAT_NET_SENT);
  EXPECT_TRUE(run(1000, [&] { return count(at_server, PLAT_NET_MESSAGE) == 1; }));
}

TEST_F(Transport, AClosedHostTellsItsPeerAndAnUnansweredConnectFails) {
  uint32_t mine = 0, theirs = 0;
  connect(&mine, &theirs);
  plat_NetCloseHost(server_);
  // Zeroed so that run and TearDown do not go on using the handle of a closed host.
  server_ = 0;
  ASSERT_TRUE(run(2000, [&] { return count(at_client, PLAT_NET_DISCONNECTED) == 1; }));
  EXPECT_EQ(plat_NetSend(mine, PLAT_NET_RELIABLE, &mine, 1), PLAT_NET_FAILED) << "the id is forgotten";
  // Nobody listens on the old port now: the connect fails within its limit.
  at_client.clear();
  auto start = std::chrono::steady_clock::now();
  // An id comes back although nobody answers: the failure is told later by a DISCONNECTED event.
  // The list was emptied first, as the event from the closed host would otherwise satisfy the
  // count at once.
  ASSERT_NE(plat_NetConnect(client_, kLoopback, port_), 0u);
  EXPECT_TRUE(run(PLAT_NET_CONNECT_MS + 2000, [&] { return count(at_client, PLAT_NET_DISCONNECTED) == 1; }));
  // The failure must come from the time limit and not from an early refusal: at least 10000 - 500
  // = 9500 ms, while the wait above allows 12000.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(PLAT_NET_CONNECT_MS - 500));
}

TEST(TransportRules, MappedPortsAndTheLoopbackOnlyRule) {
  ASSERT_TRUE(plat_NetStart());
  PLAT_NET_HOST probe = plat_NetOpenHost(0, 1);
  // Borrows a port number the system has just found free, then closes the probe so that the mapped
  // host can bind it.
  const uint16_t free_port = plat_NetHostPort(probe);
  plat_NetCloseHost(probe);
  setenv("ZPH_NET_PORTS", ("4533=" + std::to_string(free_port)).c_str(), 1);
  PLAT_NET_HOST server = plat_NetOpenHost(4533, 1);
  ASSERT_NE(server, 0);
  EXPECT_EQ(plat_NetHostPort(server), free_port) << "the fixed port binds the mapped one";
  // The second open is mapped to the same port, which the first host still holds.
  EXPECT_EQ(plat_NetOpenHost(4533, 1), 0) << "the port is taken";
  PLAT_NET_HOST client = plat_NetOpenHost(0, 1);
  ASSERT_TRUE(plat_NetSendDatagram(client, kLoopback, 4533, "x", 1));
  bool arrived = false;
  for (int i = 0; i < 500 && !arrived; ++i) {
    PLAT_NET_EVENT e;
    // Polling the server is also what services it. An event of another kind is passed over, and
    // the 500 rounds of 2 ms give the datagram about a second.
    arrived = plat_NetNextEvent(server, &e) && e.kind == PLAT_NET_DATAGRAM;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(arrived) << "a loopback destination's fixed port goes to the mapped one";
  // Under the loopback-only rule nothing leaves for an address outside 127.0.0.0/8 (these never reach a socket).
  setenv("ZPH_NET_LOOPBACK_ONLY", "1", 1);
  EXPECT_EQ(plat_NetConnect(client, 0x00000001u, 4533), 0u);
  EXPECT_FALSE(plat_NetSendDatagram(client, 0x00000001u, 4533, "x", 1));
  EXPECT_EQ(plat_NetConnect(client, 0, 4533), 0u);
  unsetenv("ZPH_NET_PORTS");
  plat_NetCloseHost(client);
  plat_NetCloseHost(server);
}

}  // namespace
