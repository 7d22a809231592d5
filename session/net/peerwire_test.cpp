// The session library between processes on 127.0.0.1: this process hosts, peer programs list, join and leave.
#include "session/net/peerwire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_net.h"
#include "platform/plat_program.h"
#include "session/net/net_driver.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the host's stream brought.
struct Stream {
  std::vector<uint32_t> joined, left;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> messages;
};

uint16_t free_port() {
  PLAT_NET_HOST h = plat_NetOpenHost(0, 1);
  uint16_t port = plat_NetHostPort(h);
  plat_NetCloseHost(h);
  return port;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PeerwireProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(peerwire_Init(), 0);
    port_ = free_port();
    ASSERT_NE(port_, 0);
    // The library's fixed port is mapped for this test, in this process and in the peers it starts.
    setenv("ZPH_NET_PORTS", ("4533=" + std::to_string(port_)).c_str(), 1);
    dir_ = (std::filesystem::temp_directory_path() / ("peerwire_" + std::to_string(port_))).string();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    for (int32_t p : peers_) plat_ProgramStop(p, 1000);
    peerwire_Close();
    unsetenv("ZPH_NET_PORTS");
    std::filesystem::remove_all(dir_);
  }
  int32_t start(const char* passwords, const char* mode, const std::string& out) {
    const char* args[] = {passwords, mode, nullptr};
    std::filesystem::path peer(ZPH_PEERWIRE_PEER);
    plat_ProgramSetFolder(peer.parent_path().c_str());
    int32_t handle = plat_ProgramStart(peer.filename().c_str(), args, (dir_ + "/" + out).c_str());
    plat_ProgramSetFolder(nullptr);
    if (handle > 0) peers_.push_back(handle);
    return handle;
  }
  // Takes the host's stream until the condition holds, for at most the time given.
  bool pump(const std::function<bool()>& done, int32_t seconds) {
    std::vector<uint8_t> buffer(32768);
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    do {
      uint32_t size = static_cast<uint32_t>(buffer.size()), sender = 0;
      if (peerwire_GetMessage(buffer.data(), &size, &sender) == 0) {
        if (sender == 0) {
          uint16_t type = static_cast<uint16_t>(buffer[0] | buffer[1] << 8);
          uint32_t value = buffer[4] | buffer[5] << 8 | buffer[6] << 16 | static_cast<uint32_t>(buffer[7]) << 24;
          (type == PEERWIRE_PLAYER_JOINED ? stream_.joined : stream_.left).push_back(value);
        } else {
          stream_.messages.push_back({sender, std::vector<uint8_t>(buffer.begin(), buffer.begin() + size)});
        }
        continue;
      }
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (Clock::now() < until);
    return done();
  }
  bool ended(int32_t handle, int32_t seconds, int32_t* code) {
    for (auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;) {
      if (plat_ProgramPoll(handle, code) == 1) return true;
      pump([] { return true; }, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  uint16_t port_ = 0;
  std::string dir_;
  std::vector<int32_t> peers_;
  Stream stream_;
};

TEST_F(PeerwireProcesses, AHostListsRefusesAdmitsCarriesAndLosesItsPlayers) {
  PEERWIRE_SESSION session{};
  session.size = sizeof session;
  session.flags = 7;
  session.max_players = 3;
  std::strcpy(session.name, "Den");
  std::strcpy(session.password, "pw");
  std::memcpy(session.application_id, net_ApplicationId, 16);
  ASSERT_EQ(peerwire_HostSession(&session), 0);
  // A second host on the same port is refused.
  EXPECT_EQ(plat_NetOpenHost(4533, 1), 0);
  std::vector<uint8_t> own(PEERWIRE_PLAYER_DATA, 0x55);
  PEERWIRE_PLAYER me{};
  std::strcpy(me.name, "Tower");
  me.data = own.data();
  me.size = PEERWIRE_PLAYER_DATA;
  uint32_t own_id = 0;
  ASSERT_EQ(peerwire_CreatePlayer(&own_id, &me, 1), 0);
  EXPECT_EQ(own_id, 1u);

  // The first peer lists the session, is refused with "px" and joins with "pw".
  int32_t talker = start("px,pw", "talk", "talker.txt");
  ASSERT_GT(talker, 0);
  ASSERT_TRUE(pump([&] { return stream_.joined.size() == 1 && stream_.messages.size() >= 21; }, 30));
  EXPECT_TRUE(stream_.left.empty());  // the host's own player raised nothing
  uint32_t wing = stream_.joined[0];
  EXPECT_EQ(wing, 2u);
  PEERWIRE_PLAYER seen{};
  ASSERT_EQ(peerwire_GetPlayerName(wing, &seen), 0);
  EXPECT_STREQ(seen.name, "Wing");
  ASSERT_EQ(seen.size, PEERWIRE_PLAYER_DATA);
  const auto* data = static_cast<const uint8_t*>(seen.data);
  for (uint32_t i = 0; i < PEERWIRE_PLAYER_DATA; ++i) ASSERT_EQ(data[i], static_cast<uint8_t>(i * 7 + 3)) << i;
  // The guaranteed messages came in order, the 16384-byte ones whole, every one from the peer's id.
  std::vector<uint8_t> numbered;
  size_t big = 0;
  for (auto& [sender, bytes] : stream_.messages) {
    EXPECT_EQ(sender, wing);
    if (bytes.size() == 1) numbered.push_back(bytes[0]);
    if (bytes.size() == PEERWIRE_MESSAGE_MAX) {
      ++big;
      for (uint32_t i = 0; i < bytes.size(); i += 997) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 13 + 1));
    }
  }
  ASSERT_EQ(numbered.size(), 20u);
  for (uint8_t n = 0; n < 20; ++n) EXPECT_EQ(numbered[n], n);
  EXPECT_GE(big, 1u);
  // And the other way.
  std::vector<uint8_t> reply(PEERWIRE_MESSAGE_MAX, 0xa5);
  EXPECT_EQ(peerwire_SendToClient(reply.data(), PEERWIRE_MESSAGE_MAX, wing, 1), 0);
  EXPECT_EQ(peerwire_SendToClient(reply.data(), PEERWIRE_MESSAGE_MAX + 1, wing, 1), PEERWIRE_FAILED);
  EXPECT_EQ(peerwire_SendToClient(reply.data(), 4, 9, 1), PEERWIRE_FAILED);  // no such player

  // The third player fills the session; the fourth is refused.
  int32_t hanger = start("pw", "hang", "hanger.txt");
  ASSERT_TRUE(pump([&] { return stream_.joined.size() == 2; }, 30));
  int32_t fourth = start("pw", "hang", "fourth.txt");
  int32_t code = 0;
  ASSERT_TRUE(ended(fourth, 30, &code));
  EXPECT_EQ(code, 1);
  EXPECT_NE(read_file(dir_ + "/fourth.txt").find("session Den 3 3 1\njoin 15\n"), std::string::npos)
      << read_file(dir_ + "/fourth.txt");

  // A peer killed outright leaves within the connection's silence limit.
  uint32_t hanging = stream_.joined[1];
  auto killed = Clock::now();
  ASSERT_TRUE(plat_ProgramKill(hanger));
  ASSERT_TRUE(pump([&] { return !stream_.left.empty(); }, 35));
  EXPECT_EQ(stream_.left[0], hanging);
  EXPECT_LT(Clock::now() - killed, std::chrono::seconds(35));

  // The host closes: its remaining peer is told the session is gone.
  pump([] { return false; }, 1);
  peerwire_CloseSession();
  ASSERT_TRUE(ended(talker, 20, &code));
  EXPECT_EQ(code, 0);
  std::string talked = read_file(dir_ + "/talker.txt");
  EXPECT_EQ(talked.substr(0, talked.find("sent")), "session Den 1 3 1\njoin 15\njoin 0\nplayer 2 server 1 Tower\n");
  EXPECT_NE(talked.find("sent 0\n"), std::string::npos);
  EXPECT_NE(talked.find("got 16384 from 1 "), std::string::npos) << talked;
  EXPECT_NE(talked.find("gone\n"), std::string::npos);
}

TEST(PeerwireAlone, AServerPortInUseAndAnUnknownHostFail) {
  ASSERT_EQ(peerwire_Init(), 0);
  PLAT_NET_HOST taken = plat_NetOpenHost(0, 1);
  ASSERT_NE(taken, 0);
  EXPECT_EQ(peerwire_SetPorts(0, plat_NetHostPort(taken)), 0);
  PEERWIRE_SESSION session{};
  session.size = sizeof session;
  session.max_players = 2;
  std::memcpy(session.application_id, net_ApplicationId, 16);
  EXPECT_NE(peerwire_HostSession(&session), 0);
  EXPECT_EQ(peerwire_GetRecvPort(0), 0);
  plat_NetCloseHost(taken);
  EXPECT_NE(peerwire_InitTCPIP("no-such-host.invalid"), 0);
  EXPECT_NE(peerwire_InitTCPIP("127.0.0.1:0"), 0);
  EXPECT_EQ(peerwire_InitTCPIP(""), 0);
  // A search's socket gives way to a host's.
  PEERWIRE_SESSION query{};
  std::memcpy(query.application_id, net_ApplicationId, 16);
  EXPECT_EQ(peerwire_EnumSessions(&query, 0, nullptr, nullptr, 0), 0);
  EXPECT_NE(peerwire_GetRecvPort(0), 0);
  EXPECT_EQ(peerwire_SetPorts(0, free_port()), 0);
  EXPECT_EQ(peerwire_HostSession(&session), 0);
  EXPECT_EQ(peerwire_CloseSession(), 0);
  // Bad descriptors: an unterminated name, no players, too many.
  session.max_players = 18;
  EXPECT_NE(peerwire_HostSession(&session), 0);
  session.max_players = 2;
  std::memset(session.name, 'x', sizeof session.name);
  EXPECT_NE(peerwire_HostSession(&session), 0);
  peerwire_Close();
}

}  // namespace
