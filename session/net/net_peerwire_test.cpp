// The session-library driver over a recording fake library: results, port order, notices and the server id.
#include "session/net/net_peerwire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "session/net/net_driver.h"
#include "shell/testkit_files.h"

namespace {

// What the fake library was asked and what it answers.
struct FakeLibrary {
  // One word per call, in call order, separated by spaces. Fetching messages, player names and the
  // port calls add no word, so they do not disturb the expected strings.
  std::string calls;
  int32_t init_result = 0, tcpip_result = 0, host_result = 0;
  int32_t join_result = 0;
  // Not 0 means the id is not known yet. A successful f_join changes it to 0.
  int32_t server_id_result = 1;
  uint32_t server_id = 0;
  uint32_t ports_local = 0, ports_server = 0;
  std::deque<std::pair<uint32_t, std::vector<uint8_t>>> messages;  // sender, bytes
  uint8_t player_data[4] = {1, 2, 3, 4};
};
FakeLibrary g_lib;

// The space goes in front of every word but the first, so the log can be compared without
// trimming.
void note(const char* word) {
  if (!g_lib.calls.empty()) g_lib.calls += ' ';
  g_lib.calls += word;
}

// The comma operator logs the call first and then yields the result a test has set.
int32_t f_init() { return note("init"), g_lib.init_result; }
int32_t f_close() { return note("close"), 0; }
int32_t f_tcpip(const char*) { return note("tcpip"), g_lib.tcpip_result; }
int32_t f_enum(const PEERWIRE_SESSION*, uint32_t, PEERWIRE_ENUM_CALLBACK, void*, uint32_t) { return note("enum"), 0; }
int32_t f_stop_enum() { return note("stop"), 0; }
int32_t f_join(const PEERWIRE_SESSION*) {
  note("join");
  // The driver asks for the server id inside its own join as soon as the library answers 0, so the
  // id must be ready before this function returns. Any other code leaves the id as it was.
  if (g_lib.join_result == 0) {
    g_lib.server_id = 1;
    g_lib.server_id_result = 0;
  }
  return g_lib.join_result;
}
int32_t f_host(const PEERWIRE_SESSION*) { return note("host"), g_lib.host_result; }
int32_t f_close_session() { return note("close_session"), 0; }
int32_t f_create(uint32_t* id, const PEERWIRE_PLAYER*, int32_t) {
  *id = 1;
  return note("create"), 0;
}
int32_t f_destroy(uint32_t) { return note("destroy"), 0; }
// Hands out the oldest queued message. The 1 for an empty queue is what ends the driver's receive
// loop. The capacity passed in *size is not looked at, so queued messages must fit the driver's
// buffer; the tests use at most 8 bytes.
int32_t f_get(void* buffer, uint32_t* size, uint32_t* sender) {
  if (g_lib.messages.empty()) return 1;
  auto m = g_lib.messages.front();
  g_lib.messages.pop_front();
  std::memcpy(buffer, m.second.data(), m.second.size());
  *size = static_cast<uint32_t>(m.second.size());
  *sender = m.first;
  return 0;
}
int32_t f_send_server(const void*, uint32_t, int32_t) { return note("send"), 0; }
int32_t f_send_client(const void*, uint32_t, uint32_t, int32_t) { return note("send"), 0; }
int32_t f_name(uint32_t player, PEERWIRE_PLAYER* d) {
  *d = PEERWIRE_PLAYER{};
  std::snprintf(d->name, sizeof d->name, "P%u", player);
  // The driver reads the data after this call has returned, so it points into g_lib and not at a
  // local.
  d->data = g_lib.player_data;
  d->size = sizeof g_lib.player_data;
  return 0;
}
int32_t f_server_id(uint32_t* id) {
  note("server_id");
  *id = g_lib.server_id;
  return g_lib.server_id_result;
}
int32_t f_cancel() { return note("cancel"), 0; }
// Stores the arguments by position, exactly as the library would see them, which lets the swap be
// checked.
int32_t f_ports(uint32_t local, uint32_t server) {
  g_lib.ports_local = local;
  g_lib.ports_server = server;
  return 0;
}
int32_t f_dynamic(int32_t) { return 0; }
int32_t f_recv_port(uint32_t) { return 0; }

// Filled by position, so the order must follow the fields of _PEERWIRE_LIBRARY. Several neighbours
// share one signature, init and close for example, and swapping those would still compile.
const _PEERWIRE_LIBRARY kFake = {f_init,          f_close,  f_tcpip,   f_enum,    f_stop_enum,   f_join,        f_host,
                                 f_close_session, f_create, f_destroy, f_get,     f_send_server, f_send_client, f_name,
                                 f_server_id,     f_cancel, f_ports,   f_dynamic, f_recv_port};

// Builds the 8 bytes handle_notice reads: a 16-bit type, two bytes it skips, and a 32-bit value,
// low byte first. Type 0x1050 with value 2 becomes 50 10 00 00 02 00 00 00.
std::vector<uint8_t> notice(uint16_t type, uint32_t value) {
  return {static_cast<uint8_t>(type),
          static_cast<uint8_t>(type >> 8),
          0,
          0,
          static_cast<uint8_t>(value),
          static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

// What the notices raised.
struct Raised {
  std::string log;
  std::vector<uint8_t> joined_data;
};
Raised g_raised;
void on_joined(const _NET_JOIN_ARGS* a) {
  g_raised.log += "joined:" + std::to_string(a->last_sender) + " ";
  // The bytes are copied because the argument struct is a local of the driver's notice handler and
  // ends with it.
  const auto* p = static_cast<const uint8_t*>(a->joined_data);
  g_raised.joined_data.assign(p, p + a->joined_size);
}
void on_left(const _NET_JOIN_ARGS* a) { g_raised.log += "left:" + std::to_string(a->last_sender) + " "; }
void on_server_left() { g_raised.log += "server_left "; }
void on_notice(uint32_t v) { g_raised.log += "notice:" + std::to_string(v) + " "; }

class PeerwireDriver : public ::testing::Test {
 protected:
  // Null tables bring back the program's own drivers, where kind 1 is the session-library driver.
  // With kFake behind it, the net_ calls in the tests run the real driver code and stop at the
  // fake.
  void SetUp() override {
    testkit_InitPools();
    g_lib = {};
    g_raised = {};
    net_UseDriverTables(nullptr, nullptr);
    net_UsePeerwireLibrary(&kFake);
    net_SelectDriver(1);
    net_SetPlayerJoinedCallback(on_joined);
    net_SetPlayerLeftCallback(on_left);
    net_SetServerLeftCallback(on_server_left);
    net_SetSystemNoticeCallback(on_notice);
  }
  void TearDown() override {
    // Comes first, while the fake is still in place, so that closing an initialised driver goes to
    // the fake and not to the real library.
    net_Shutdown();
    net_UsePeerwireLibrary(nullptr);
    net_UseDriverTables(nullptr, nullptr);
    net_SetPlayerJoinedCallback(nullptr);
    net_SetPlayerLeftCallback(nullptr);
    net_SetServerLeftCallback(nullptr);
    net_SetSystemNoticeCallback(nullptr);
    // Join, create player and the server id wait write these globals, so they are cleared for the
    // next test.
    net_ServerPlayerId = net_MyPlayerId = 0;
  }
  // Puts a session in the list without an enumeration and returns it, ready to be joined.
  static _NET_SESSION* listed() {
    uint8_t instance[16] = {7};
    return net_AddSession("Den", instance, net_ApplicationId, 0, 1, 3, 0, 0, 0, 0);
  }
};

TEST_F(PeerwireDriver, JoinCodesMapToTheFrontEndsResults) {
  ASSERT_EQ(net_Init(), 0);
  _NET_SESSION* s = listed();
  ASSERT_NE(s, nullptr);
  struct Case {
    int32_t library, driver;
  };
  // The driver takes 0 as joined, 9 as pending and 15 as refused. 7 has no case of its own and
  // falls to the default, -1.
  for (Case c : {Case{0, 0}, Case{9, 1}, Case{15, -2}, Case{7, -1}}) {
    g_lib.join_result = c.library;
    EXPECT_EQ(net_JoinSession(s, "pw"), c.driver) << c.library;
  }
  // The enumeration stops before every join.
  EXPECT_EQ(g_lib.calls.substr(0, 18), "init stop join ser");
}

TEST_F(PeerwireDriver, TheServerIdIsKnownRightAfterTheJoinAndAskedOnce) {
  ASSERT_EQ(net_Init(), 0);
  g_lib.join_result = 0;
  ASSERT_EQ(net_JoinSession(listed(), nullptr), 0);
  EXPECT_EQ(net_ServerPlayerId, 1u);
  // The join already asked for the id once, so the log is emptied to leave only what the wait
  // adds.
  g_lib.calls.clear();
  EXPECT_EQ(net_WaitServerId(2000), 0);
  EXPECT_EQ(g_lib.calls, "server_id");
  // The driver does not use the 2000: it asks once and turns a failure into -2 without waiting.
  g_lib.server_id_result = 1;
  EXPECT_EQ(net_WaitServerId(2000), -2);
}

TEST_F(PeerwireDriver, SetPortsReachesTheLibrarySwapped) {
  ASSERT_EQ(net_Init(), 0);
  // The first argument is the server's port and the second the local one, while the library takes
  // the local port first.
  EXPECT_EQ(net_SetPorts(4533, 5000), 0);
  EXPECT_EQ(g_lib.ports_local, 5000u);
  EXPECT_EQ(g_lib.ports_server, 4533u);
}

TEST_F(PeerwireDriver, TheFourNoticesRaiseTheirCallbacksBetweenGameMessages) {
  ASSERT_EQ(net_Init(), 0);
  // Hosting matters here: the driver passes on a player-left notice only while net_State.hosting
  // is set.
  ASSERT_EQ(net_HostSession("Den", 0, 3, "", 0, 0, 0, 0), 0);
  g_lib.messages.push_back({0, notice(0x1050, 2)});
  g_lib.messages.push_back({0, notice(0x1051, 2)});
  g_lib.messages.push_back({0, notice(0x1052, 0)});
  g_lib.messages.push_back({0, notice(0x1053, 77)});
  g_lib.messages.push_back({0, notice(0x1099, 5)});  // another type: counted and ignored
  // The two bytes read as type 0x1050, but the value runs past the end, so the handler returns
  // before it looks at the type and no second join is raised.
  g_lib.messages.push_back({0, {0x50, 0x10}});       // too short to be a notice
  g_lib.messages.push_back({3, {9, 9, 9}});
  uint32_t length = 0, sender = 0;
  // A single call works through all six notices, raising callbacks on the way, and returns at the
  // first message whose sender is not 0.
  const uint8_t* m = net_Receive(&length, &sender);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(sender, 3u);
  EXPECT_EQ(g_raised.log, "joined:2 left:2 server_left notice:77 ");
  EXPECT_EQ(g_raised.joined_data, (std::vector<uint8_t>{1, 2, 3, 4}));
  // The join added one and the leave took it away again.
  EXPECT_EQ(net_State.player_count, 0);
  EXPECT_EQ(net_Receive(&length, &sender), nullptr);
}

TEST_F(PeerwireDriver, APlayerLeftNoticeOffTheHostChangesNothing) {
  ASSERT_EQ(net_Init(), 0);
  g_lib.join_result = 0;
  // Joining sets net_State.hosting to 0, which makes the driver drop the notice before the count
  // or the callback is touched.
  ASSERT_EQ(net_JoinSession(listed(), nullptr), 0);
  g_lib.messages.push_back({0, notice(0x1051, 4)});
  uint32_t length = 0, sender = 0;
  EXPECT_EQ(net_Receive(&length, &sender), nullptr);
  EXPECT_EQ(g_raised.log, "");
  EXPECT_EQ(net_State.player_count, 0);
}

TEST_F(PeerwireDriver, NotInitialisedEveryOperationAnswersItsFailureAtOnce) {
  EXPECT_EQ(net_SendToServer("a", 1), NET_SEND_FAILED);
  EXPECT_EQ(net_SendToPlayerGuaranteed("a", 1, 2), NET_SEND_FAILED);
  EXPECT_EQ(net_HostSession("Den", 0, 3, nullptr, 0, 0, 0, 0), -1);
  EXPECT_EQ(net_CreatePlayer("Ace", 1, "x", 1), 1);
  EXPECT_EQ(net_Receive(nullptr, nullptr), nullptr);
  EXPECT_EQ(net_WaitServerId(5), -1);
  EXPECT_EQ(net_StartEnumSessions(), -1);
  EXPECT_EQ(net_CloseConnection(), 1);
  EXPECT_EQ(net_ConnectTcpIp(nullptr), 1);
  EXPECT_EQ(net_GetPlayerName(1), nullptr);
  EXPECT_EQ(net_SendToAll("a", 1), NET_SEND_FAILED);
  // The empty log shows that the operations gave up before reaching the library.
  EXPECT_EQ(g_lib.calls, "");
  // Initialised, the two do-nothing slots answer the flag.
  ASSERT_EQ(net_Init(), 0);
  EXPECT_EQ(net_CurrentDriver->send_to_all("a", 1), 1);
  EXPECT_EQ(net_CurrentDriver->set_player_name(1, "x"), 1);
  EXPECT_EQ(net_ConnectModem(nullptr), 1);
  EXPECT_EQ(net_ConnectSerial(nullptr), 1);
  EXPECT_EQ(net_ConnectIpx(), 1);
}

// The library's failures reach the callers: a transport that cannot start, an address not found, a server port
// in use.
TEST_F(PeerwireDriver, TheLibrarysFailuresReachTheCallers) {
  // When the library cannot start, init returns before it allocates the message buffer or sets the
  // initialised flag, so a later net_Init can try again.
  g_lib.init_result = 1;
  EXPECT_EQ(net_Init(), 1);
  EXPECT_FALSE(net_IsInitialised());
  g_lib.init_result = 0;
  ASSERT_EQ(net_Init(), 0);
  const _NET_ADDRESS address{"no-such-host"};
  g_lib.tcpip_result = 1;
  EXPECT_EQ(net_ConnectTcpIp(&address), 1);
  g_lib.tcpip_result = 0;
  EXPECT_EQ(net_ConnectTcpIp(&address), 0);
  g_lib.host_result = 7;
  EXPECT_EQ(net_HostSession("Den", 0, 3, "", 0, 0, 0, 0), -1);
  // The driver sets hosting only after the library has accepted the session, so a failed attempt
  // leaves it at 0.
  EXPECT_EQ(net_State.hosting, 0);
  g_lib.host_result = 0;
  EXPECT_EQ(net_HostSession("Den", 0, 3, "", 0, 0, 0, 0), 0);
  EXPECT_EQ(net_State.hosting, 1);
}

}  // namespace
