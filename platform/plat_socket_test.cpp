// Sockets on the loopback: their events in order, refusals and unknown hosts, the mapped
// ports, and a message wait that sleeps on them.
#include "platform/plat_socket.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_sockerr.h"
#include "platform/plat_window.h"

namespace {

// Drives real sockets over the loopback and checks what a window hears about them. The fixture
// creates a window whose procedure, socket_proc, writes each event as a line into g_heard and
// answers ACCEPT and READ as an application would. Pump runs the message loop until the expected
// lines are there, so waiting, polling, posting and dispatching are all exercised on the test's
// thread. The recorded state is global because the procedure is a plain function; SetUp resets it
// for each test.
constexpr uint32_t kLoopback = 0x7f000001;
constexpr uint32_t kSocketMessage = 1079;

// What the window heard, a line an event: "accept", "connect 0", "read 4", "close 0"...
std::vector<std::string> g_heard;
// The bytes of every READ joined together, to show that nothing is lost or reordered between small
// receives.
std::string g_received;
PLAT_SOCKET g_accepted = PLAT_NO_SOCKET;
PLAT_SOCKET g_listener = PLAT_NO_SOCKET;

// Answers events on the test's thread while messages are dispatched. The accept and the receive
// here also matter to the order of events, because each one arms its event again.
intptr_t socket_proc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message != kSocketMessage) return plat_DefWindowProc(window, message, wParam, lParam);
  auto socket = static_cast<PLAT_SOCKET>(wParam);
  int32_t error = plat_SocketErrorOf(lParam);
  switch (plat_SocketEventOf(lParam)) {
    case PLAT_FD_ACCEPT:
      g_heard.push_back("accept");
      // Kept in a global so that the test can talk through the accepted socket and TearDown can
      // close it.
      g_accepted = plat_SocketAccept(g_listener);
      break;
    case PLAT_FD_CONNECT: g_heard.push_back("connect " + std::to_string(error)); break;
    case PLAT_FD_WRITE: g_heard.push_back("write"); break;
    case PLAT_FD_READ: {
      // A small bite at a time: READ comes again while bytes are left.
      char bite[4];
      int32_t n = plat_SocketRecv(socket, bite, sizeof(bite));
      g_heard.push_back("read " + std::to_string(n));
      if (n > 0) g_received.append(bite, static_cast<size_t>(n));
      break;
    }
    case PLAT_FD_CLOSE: g_heard.push_back("close " + std::to_string(error)); break;
    default: g_heard.push_back("other");
  }
  return 0;
}

// Gives each test a fresh window and an empty record. Sockets held in g_accepted and g_listener
// are closed by TearDown, while a test closes its own clients.
class PlatSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat_Init());
    plat_RegisterClass("SOCKTEST", socket_proc);
    window_ = plat_CreateWindow("SOCKTEST", "sockets", 0, 0, 32, 32);
    ASSERT_NE(window_, nullptr);
    g_heard.clear();
    g_received.clear();
    g_accepted = g_listener = PLAT_NO_SOCKET;
  }
  void TearDown() override {
    // Either may still be PLAT_NO_SOCKET, which plat_SocketClose finds in no entry and ignores.
    for (PLAT_SOCKET s : {g_accepted, g_listener}) plat_SocketClose(s);
    plat_DestroyWindow(window_);
    // The map lives in the process environment, so it would otherwise redirect ports in later
    // tests.
    unsetenv("ZPH_NET_PORTS");
  }
  // Pumps the window's messages until the condition holds, for at most five seconds.
  template <class Done>
  bool Pump(Done done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      // Waits at most 100 ms at a time, so the condition and the deadline are looked at again even
      // when no message comes.
      plat_WaitMessage(100);
      PLAT_MSG m;
      while (plat_PeekMessage(&m, 0, 0, true)) plat_DispatchMessage(&m);
    }
    return true;
  }
  // Matches a whole line, so "close 0" does not match a close that carries an error.
  bool Heard(const std::string& line) {
    for (const std::string& h : g_heard)
      if (h == line) return true;
    return false;
  }
  // A listener on a free loopback port.
  uint16_t Listen() {
    // Stored before listening, so that TearDown closes it even if the listen fails. The system
    // picks the port, which is then read back; 0 reports a failure.
    g_listener = plat_SocketOpen();
    uint16_t port = 0;
    if (!plat_SocketListen(g_listener, kLoopback, 0, 4)) return 0;
    plat_SocketLocalAddress(g_listener, nullptr, &port);
    return port;
  }
  PLAT_HWND window_ = nullptr;
};

TEST_F(PlatSocketTest, ConnectAcceptSendReceiveAndCloseComeInOrderWithCloseAfterTheLastRead) {
  uint16_t port = Listen();
  ASSERT_NE(port, 0);
  ASSERT_TRUE(plat_SocketSelect(g_listener, window_, kSocketMessage, PLAT_FD_ACCEPT));
  PLAT_SOCKET client = plat_SocketOpen();
  ASSERT_TRUE(plat_SocketSelect(client, window_, kSocketMessage,
                                PLAT_FD_READ | PLAT_FD_WRITE | PLAT_FD_CONNECT | PLAT_FD_CLOSE));
  // Selecting made the client non-blocking, so false with the would-block code is the usual
  // answer. A connect that finishes at once is accepted too, and CONNECT is still told then.
  if (!plat_SocketConnect(client, kLoopback, port)) {
    EXPECT_EQ(plat_SocketLastError(), PLAT_SOCK_WOULDBLOCK);
  }
  ASSERT_TRUE(Pump([&] { return Heard("accept") && Heard("connect 0") && Heard("write"); }));
  ASSERT_NE(g_accepted, PLAT_NO_SOCKET);
  std::vector<std::string> first(g_heard.begin(), g_heard.end());
  // The connection is told before the socket may write.
  auto at = [&](const char* line) { return std::find(first.begin(), first.end(), line) - first.begin(); };
  EXPECT_LT(at("connect 0"), at("write"));

  uint32_t address = 0;
  uint16_t peer_port = 0;
  ASSERT_TRUE(plat_SocketPeerAddress(client, &address, &peer_port));
  EXPECT_EQ(address, kLoopback);
  EXPECT_EQ(peer_port, port);

  ASSERT_EQ(plat_SocketSend(client, "ping", 4), 4);
  char got[8] = {};
  ASSERT_EQ(plat_SocketRecv(g_accepted, got, sizeof(got)), 4);  // the accepted socket blocks
  EXPECT_STREQ(got, "ping");
  // Eleven bytes followed by an ordinary close leave both data and the end waiting for the client,
  // which is the case where CLOSE could come too early.
  ASSERT_EQ(plat_SocketSend(g_accepted, "hello world", 11), 11);
  plat_SocketClose(g_accepted);
  g_accepted = PLAT_NO_SOCKET;
  // Drops the connection's own events. No READ is lost by this, because messages are only
  // dispatched inside the pump that follows.
  g_heard.clear();
  ASSERT_TRUE(Pump([&] { return Heard("close 0"); }));
  // Give a stray event time to show.
  plat_WaitMessage(50);
  PLAT_MSG m;
  while (plat_PeekMessage(&m, 0, 0, true)) plat_DispatchMessage(&m);
  EXPECT_EQ(g_received, "hello world");
  // Receives of four bytes split the 11 into 4, 4 and 3. Each receive arms READ again, and CLOSE
  // comes only when the peek finds nothing left.
  std::vector<std::string> expected = {"read 4", "read 4", "read 3", "close 0"};
  EXPECT_EQ(g_heard, expected);
  plat_SocketClose(client);
}

TEST_F(PlatSocketTest, ARefusedConnectTellsItsCodeAndAnUnknownHostIsNotFound) {
  uint16_t port = Listen();
  ASSERT_NE(port, 0);
  // Listening first and closing again yields a port that was free a moment ago, so the connects
  // below are refused.
  plat_SocketClose(g_listener);  // nobody listens there now
  g_listener = PLAT_NO_SOCKET;

  PLAT_SOCKET waiting = plat_SocketOpen();
  // READ and CLOSE are asked for as well, to show that a failed connect tells neither of them.
  ASSERT_TRUE(plat_SocketSelect(waiting, window_, kSocketMessage, PLAT_FD_CONNECT | PLAT_FD_READ | PLAT_FD_CLOSE));
  plat_SocketConnect(waiting, kLoopback, port);
  ASSERT_TRUE(Pump([&] { return !g_heard.empty(); }));
  plat_WaitMessage(50);
  PLAT_MSG m;
  while (plat_PeekMessage(&m, 0, 0, true)) plat_DispatchMessage(&m);
  // Comparing the whole list checks both the code and that CONNECT came exactly once.
  EXPECT_EQ(g_heard, std::vector<std::string>{"connect 10061"});
  plat_SocketClose(waiting);

  PLAT_SOCKET blocking = plat_SocketOpen();
  // Never selected, so this socket still blocks and the refusal comes back from the call itself.
  EXPECT_FALSE(plat_SocketConnect(blocking, kLoopback, port));
  EXPECT_EQ(plat_SocketLastError(), 10061);
  plat_SocketClose(blocking);

  // Starts at a value other than 0, so the check below shows that a failed look-up clears it.
  uint32_t address = 1;
  // A label longer than a name may hold fails before any query leaves the machine.
  const char* unknown = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.zph-test";
  EXPECT_FALSE(plat_SocketResolve(unknown, &address));
  EXPECT_EQ(plat_SocketLastError(), 11001);
  EXPECT_EQ(address, 0u);
  EXPECT_FALSE(plat_SocketResolve("", &address));
  EXPECT_EQ(plat_SocketLastError(), 11001);
  ASSERT_TRUE(plat_SocketResolve("127.0.0.1", &address));
  EXPECT_EQ(address, kLoopback);
  ASSERT_TRUE(plat_SocketResolve("localhost", &address));
  EXPECT_EQ(address, kLoopback);
  // A handle that was never opened is turned away by the table before any system call.
  EXPECT_EQ(plat_SocketSend(12345, "x", 1), -1);
  EXPECT_EQ(plat_SocketLastError(), 10038);
}

TEST_F(PlatSocketTest, AFixedPortOfALoopbackDestinationGoesWhereTheMapSays) {
  uint16_t port = Listen();
  ASSERT_NE(port, 0);
  // The pair for 21 comes first, so the look-up of 80 has to step over a pair that does not match.
  std::string map = "21=1,80=" + std::to_string(port);
  setenv("ZPH_NET_PORTS", map.c_str(), 1);
  PLAT_SOCKET client = plat_SocketOpen();
  ASSERT_TRUE(plat_SocketConnect(client, kLoopback, 80));
  uint16_t peer = 0;
  // The peer's port shows where the connection really went: the listener's port, not 80.
  ASSERT_TRUE(plat_SocketPeerAddress(client, nullptr, &peer));
  EXPECT_EQ(peer, port);
  plat_SocketClose(client);
  // A port the map does not name is kept.
  PLAT_SOCKET other = plat_SocketOpen();
  EXPECT_TRUE(plat_SocketConnect(other, kLoopback, port));
  plat_SocketClose(other);
}

// User and system time of the calling thread alone, so that work on other threads does not count
// against the wait.
double cpu_seconds() {
  rusage use{};
  getrusage(RUSAGE_THREAD, &use);
  return use.ru_utime.tv_sec + use.ru_stime.tv_sec + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

TEST_F(PlatSocketTest, AnIdleWaitOnSocketsSleepsAndAPostFromAnotherThreadEndsIt) {
  uint16_t port = Listen();
  ASSERT_NE(port, 0);
  ASSERT_TRUE(plat_SocketSelect(g_listener, window_, kSocketMessage, PLAT_FD_ACCEPT));
  // Empties the queue first, since a message left over from creating the window would end the
  // timed wait early.
  PLAT_MSG m;
  while (plat_PeekMessage(&m, 0, 0, true)) plat_DispatchMessage(&m);

  auto start = std::chrono::steady_clock::now();
  double cpu = cpu_seconds();
  plat_WaitMessage(400);
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Allows 10 ms less than the 400 asked for. The processor bound tells a real sleep from a loop
  // that keeps polling until the time is up.
  EXPECT_GE(waited, 0.39);
  EXPECT_LT(cpu_seconds() - cpu, 0.05) << "the wait spun";

  start = std::chrono::steady_clock::now();
  // Posts after 50 ms, when the main thread should already be asleep. The bound of 2 seconds, well
  // under the 5 asked for, shows that the post ended the wait and not the timeout.
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    plat_PostMessage(window_, WM_NULL, 0, 0);
  });
  plat_WaitMessage(5000);
  poster.join();
  waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(waited, 2.0);
  ASSERT_TRUE(plat_PeekMessage(&m, 0, 0, true));
  EXPECT_EQ(m.message, WM_NULL);

  // A connection ends the wait as its ACCEPT.
  PLAT_SOCKET client = plat_SocketOpen();
  // The system completes the connection from the listener's backlog, so this blocking connect
  // returns before anyone accepts.
  ASSERT_TRUE(plat_SocketConnect(client, kLoopback, port));
  start = std::chrono::steady_clock::now();
  plat_WaitMessage(5000);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
  // Taken from the queue but not dispatched, so socket_proc does not run and the message itself
  // can be examined.
  ASSERT_TRUE(plat_PeekMessage(&m, 0, 0, true));
  EXPECT_EQ(m.message, kSocketMessage);
  EXPECT_EQ(plat_SocketEventOf(m.lParam), PLAT_FD_ACCEPT);
  plat_SocketClose(client);
}

}  // namespace
