// The network driver table over a recording fake driver: selection, forwarding, the session list, the busy retry.
#include <gtest/gtest.h>

#include <string>

#include "session/net/net_driver.h"
#include "session/net/session_test_support.h"

namespace {

// What the fake drivers were asked, one word a call, and how their sends behave.
struct FakeLog {
  std::string calls;
  int busy_answers = 0;  // attempts that answer busy before one succeeds (-1: always busy)
  // Counts runs of fake_attempt, not sends: one send may make many attempts.
  int attempts = 0;
  int pumps = 0;
  int nested_result = -99;  // what a send made from inside the pump answered
  // A longer packet leaves these bytes untouched and records only its size.
  uint8_t last_sent[64] = {};
  uint32_t last_size = 0;
  uint32_t last_player = 0;
};
FakeLog g_fake;

void note(const char* word) {
  if (!g_fake.calls.empty()) g_fake.calls += ' ';
  g_fake.calls += word;
}

// Answers in the codes net_SendWithRetry expects from an attempt: 1 for busy, 0 for sent. A
// positive busy_answers counts down to success, so 3 gives three busy answers and then a 0; a
// negative one never changes.
int32_t fake_attempt(void*) {
  g_fake.attempts++;
  if (g_fake.busy_answers < 0) return 1;
  if (g_fake.busy_answers > 0) {
    g_fake.busy_answers--;
    return 1;
  }
  return 0;
}

// The parameter only makes two separate sets of functions from one source. Init and shutdown log
// which set was called; the other words are the same for both.
template <char Kind>
struct Fake {
  static int32_t init() {
    note(Kind == 'a' ? "a.init" : "b.init");
    // Keeping this flag is the driver's job, as in the session-library driver, so the fake must
    // set it here and clear it in shutdown.
    net_State.initialised = 1;
    return 0;
  }
  static int32_t shutdown() {
    note(Kind == 'a' ? "a.shutdown" : "b.shutdown");
    net_State.initialised = 0;
    return 0;
  }
  static int32_t connect(const _NET_ADDRESS*) { return note("connect"), 0; }
  static int32_t serial(const _NET_SERIAL_SETTINGS*) { return note("serial"), 0; }
  static int32_t zero() { return note("zero"), 0; }
  static void nothing() { note("nothing"); }
  // Logs the session's name in place of a fixed word, so a test can see which session an index led
  // to.
  static int32_t join(_NET_SESSION* s, const char*) { return note(s->name), 0; }
  static int32_t host(const char*, int32_t, int32_t, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {
    return note("host"), 0;
  }
  static int32_t create(const char*, int32_t, const void*, uint32_t) { return note("create"), 0; }
  static const uint8_t* receive(uint32_t* length, uint32_t* sender) {
    note("receive");
    // Static, because the caller reads the message after this function has returned.
    static const uint8_t message[4] = {0xff, 0xff, 0, 0};
    *length = 4;
    *sender = 42;
    return message;
  }
  // Notes the packet once and then goes through the real net_SendWithRetry, so the retry itself is
  // under test and only the attempt is faked.
  static int32_t send(const void* data, uint32_t size) {
    note("send");
    g_fake.last_size = size;
    if (size <= sizeof(g_fake.last_sent)) std::memcpy(g_fake.last_sent, data, size);
    return net_SendWithRetry(fake_attempt, nullptr);
  }
  static int32_t send_to(const void* data, uint32_t size, uint32_t player) {
    g_fake.last_player = player;
    return send(data, size);
  }
  static const char* name(uint32_t) { return note("name"), "pilot"; }
  static int32_t set_name(uint32_t, const char*) { return note("set_name"), 0; }
  static int32_t wait(int32_t) { return note("wait"), 0; }
  static int32_t ports(uint32_t, uint32_t) { return note("ports"), 0; }
  static int32_t dynamic(int32_t) { return note("dynamic"), 0; }
  static int32_t port(uint32_t) { return note("port"), 0; }
};

// The entries are positional and must keep the order of _NET_DRIVER's slots. The session slots
// hold the real common functions, so the list behaves as in the program, while the remaining slots
// only log and answer.
template <char Kind>
constexpr _NET_DRIVER fake_table() {
  using F = Fake<Kind>;
  return {net_CommonAddSession,
          net_CommonRemoveSession,
          net_CommonClearSessions,
          net_CommonFindSession,
          net_CommonFindSessionByIndex,
          net_CommonRenumberSessions,
          F::init,
          F::shutdown,
          F::connect,
          F::connect,
          F::serial,
          F::zero,
          F::zero,
          F::zero,
          F::nothing,
          F::join,
          F::host,
          F::nothing,
          F::create,
          F::zero,
          F::zero,
          F::receive,
          F::send,
          F::send,
          F::send_to,
          F::send_to,
          F::send,
          F::name,
          F::set_name,
          F::wait,
          F::nothing,
          F::ports,
          F::dynamic,
          F::port};
}
// SetUp installs the first table for kind 0 and the second for kind 1.
const _NET_DRIVER kFakeA = fake_table<'a'>();
const _NET_DRIVER kFakeB = fake_table<'b'>();

int32_t counting_pump() {
  g_fake.pumps++;
  return 0;
}

// Sends from inside the pump, which runs while an outer send is still retrying. The -99 check lets
// only the first pump do so, and its answer is kept for the test.
int32_t nesting_pump() {
  g_fake.pumps++;
  if (g_fake.nested_result == -99) g_fake.nested_result = net_SendToServer("x", 1);
  return 0;
}

class NetDrivers : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    g_fake = {};
    net_UseDriverTables(&kFakeA, &kFakeB);
    net_SetPumpRoutine(counting_pump);
  }
  void TearDown() override {
    net_UseDriverTables(nullptr, nullptr);
    net_SetPumpRoutine(nullptr);
  }
  // Returns void because gtest's ASSERT macros leave the function with a plain return. The id
  // becomes the first byte of the instance identifier, followed by zeros, so different ids give
  // different sessions.
  static void add(const char* name, uint8_t id) {
    uint8_t instance[16] = {id};
    ASSERT_NE(net_AddSession(name, instance, nullptr, 0, 1, 8, 0, 0, 0, 0), nullptr);
  }
};

TEST_F(NetDrivers, TheSameKindTwiceDoesNothingTheOtherShutsTheFirstDown) {
  net_SelectDriver(0);
  EXPECT_EQ(net_Init(), 0);
  EXPECT_EQ(net_Init(), 0);  // already initialised: the driver is not asked again
  net_SelectDriver(0);
  EXPECT_EQ(g_fake.calls, "a.init");
  // Changing the kind shuts the old driver down at once, but the new one is not started until
  // net_Init is called.
  net_SelectDriver(1);
  EXPECT_EQ(g_fake.calls, "a.init a.shutdown");
  EXPECT_FALSE(net_IsInitialised());
  EXPECT_EQ(net_SelectedDriver(), 1);
  EXPECT_EQ(net_Init(), 0);
  EXPECT_EQ(g_fake.calls, "a.init a.shutdown b.init");
  // Another kind than 1 is the other transport again.
  net_SelectDriver(3);
  EXPECT_EQ(g_fake.calls, "a.init a.shutdown b.init b.shutdown");
}

TEST_F(NetDrivers, JoiningPastTheListAnswersMinusOneWithoutTheDriver) {
  net_Init();
  add("first", 1);
  add("second", 2);
  g_fake.calls.clear();
  // With two sessions listed, the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(net_JoinSessionByIndex(2, ""), -1);
  EXPECT_EQ(net_JoinSessionByIndex(-1, ""), -1);
  EXPECT_EQ(g_fake.calls, "");
  EXPECT_EQ(net_JoinSessionByIndex(1, ""), 0);
  EXPECT_EQ(g_fake.calls, "second");
  // Removing renumbers: the second becomes index 0.
  uint8_t first[16] = {1};
  // The lookup matches the whole 16-byte identifier, which is why the array repeats what add built
  // for id 1.
  net_RemoveSession(net_FindSession(first));
  EXPECT_EQ(net_SessionCount(), 1);
  EXPECT_STREQ(net_FindSessionByIndex(0)->name, "second");
  net_ForgetSessions();
  EXPECT_EQ(net_SessionCount(), 0);
  EXPECT_EQ(net_FindSessionByIndex(0), nullptr);
}

TEST_F(NetDrivers, ABusySendAnswersTwoAfter2049Attempts) {
  net_Init();
  g_fake.busy_answers = -1;
  EXPECT_EQ(net_SendToServer("abc", 3), NET_SEND_BUSY);
  // One first attempt and 2048 retries make 2049. The pump runs between attempts, so it is called
  // one time fewer.
  EXPECT_EQ(g_fake.attempts, 2049);
  EXPECT_EQ(g_fake.pumps, 2048);
  // Busy through all but the last attempt still goes.
  g_fake.attempts = g_fake.pumps = 0;
  // 2048 busy answers use up every attempt except the last, and the 2049th succeeds.
  g_fake.busy_answers = 2048;
  EXPECT_EQ(net_SendToPlayer("abc", 3, 9), NET_SEND_OK);
  EXPECT_EQ(g_fake.attempts, 2049);
  EXPECT_EQ(g_fake.last_player, 9u);
}

TEST_F(NetDrivers, ASendFromInsideTheRetryPumpAnswersBusyAtOnce) {
  net_Init();
  net_SetPumpRoutine(nesting_pump);
  // Three busy answers mean three pumps and success on the fourth attempt. The first of those
  // pumps makes the nested send, which must be turned away while the outer one is in progress.
  g_fake.busy_answers = 3;
  EXPECT_EQ(net_SendToServer("abc", 3), NET_SEND_OK);
  EXPECT_EQ(g_fake.nested_result, NET_SEND_BUSY);
  EXPECT_EQ(g_fake.attempts, 4);  // the nested send made no attempt of its own
}

TEST_F(NetDrivers, WithoutAnInitialisedDriverOperationsFailAtOnce) {
  // Starting from 7 shows that a failed receive writes 0 to both values and does not just leave
  // them alone.
  uint32_t length = 7, sender = 7;
  EXPECT_EQ(net_SendToServer("a", 1), NET_SEND_FAILED);
  EXPECT_EQ(net_SendToServerGuaranteed("a", 1), NET_SEND_FAILED);
  EXPECT_EQ(net_SendToPlayer("a", 1, 2), NET_SEND_FAILED);
  EXPECT_EQ(net_SendToPlayerGuaranteed("a", 1, 2), NET_SEND_FAILED);
  EXPECT_EQ(net_SendToAll("a", 1), NET_SEND_FAILED);
  EXPECT_EQ(net_HostSession("game", 0, 8, "", 0, 0, 0, 0), -1);
  EXPECT_EQ(net_CreatePlayer("me", 1, nullptr, 0), 1);
  EXPECT_EQ(net_Receive(&length, &sender), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(sender, 0u);
  EXPECT_EQ(net_WaitServerId(2000), -1);
  EXPECT_EQ(net_AwaitServerId(), -1);
  EXPECT_EQ(net_JoinSessionByIndex(0, ""), -1);
  // This call gives the test no answer to check, so the empty log below is what shows that nothing
  // was sent.
  net_AnnounceServerId(3);
  EXPECT_EQ(g_fake.calls, "");
}

TEST_F(NetDrivers, AReceiveAnswersLengthAndSenderAndTheServerIdGoesGuaranteed) {
  net_Init();
  uint32_t length = 0, sender = 0;
  ASSERT_NE(net_Receive(&length, &sender), nullptr);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(sender, 42u);
  EXPECT_EQ(net_LastSender(), 42u);
  // Four different bytes make the byte order visible: the id follows the first four bytes of the
  // message, low byte first, as 04 03 02 01.
  net_ServerPlayerId = 0x01020304;
  net_AnnounceServerId(5);
  EXPECT_EQ(g_fake.last_player, 5u);
  ASSERT_EQ(g_fake.last_size, NET_SERVERID_SIZE);
  EXPECT_EQ(test_Hex(g_fake.last_sent, 8), "01 40 00 00 04 03 02 01");
  uint32_t id = 0;
  EXPECT_TRUE(net_ReadServerIdMessage(g_fake.last_sent, 8, &id));
  EXPECT_EQ(id, 0x01020304u);
  // The same bytes with a length of 7 are one short of the whole message and must be rejected.
  EXPECT_FALSE(net_ReadServerIdMessage(g_fake.last_sent, 7, &id));
  // Changing the first byte alters the message's leading type, so the full length alone is not
  // enough to be accepted.
  g_fake.last_sent[0] = 2;
  EXPECT_FALSE(net_ReadServerIdMessage(g_fake.last_sent, 8, &id));
  // The fixture does not reset this global, so the test puts it back itself.
  net_ServerPlayerId = 0;
}

// The program's stand-in instance never initialises, so nothing reaches a transport; the session library's
// answers the same until it is initialised.
TEST(NetStandIns, NeitherInstanceAnswersUntilInitialised) {
  // This test has no fixture, so it selects the program's own tables itself.
  net_UseDriverTables(nullptr, nullptr);
  for (int32_t kind : {0, 1}) {
    net_SelectDriver(kind);
    // Only kind 0 is asked to initialise, since its refusal is part of the check. For kind 1 the
    // call would start the real session library, so that driver is examined in its uninitialised
    // state.
    if (kind == 0) {
      EXPECT_EQ(net_Init(), 1);
    }
    EXPECT_FALSE(net_IsInitialised());
    EXPECT_EQ(net_SendToServer("a", 1), NET_SEND_FAILED);
    EXPECT_EQ(net_StartEnumSessions(), -1);
    EXPECT_EQ(net_CloseConnection(), 1);
    EXPECT_EQ(net_ConnectTcpIp(nullptr), 1);
    EXPECT_EQ(net_GetPlayerName(0), nullptr);
  }
  net_UseDriverTables(nullptr, nullptr);
}

}  // namespace
