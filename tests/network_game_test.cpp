// Two game processes on 127.0.0.1, each in its own copy of the demo: a dedicated server on the first quick
// mission's level, and a client that finds it, joins, flies in the pilot's view and leaves by Esc, Y.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_net.h"
#include "platform/plat_program.h"
#include "platform/plat_win.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A picture kept by a peer, as 0x00RRGGBB pixels.
struct Picture {
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
};

Picture read_ppm(const fs::path& path) {
  Picture p;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int32_t max = 0;
  if (!(in >> magic >> p.w >> p.h >> max) || magic != "P6" || p.w <= 0 || p.h <= 0 || p.w > 4096 || p.h > 4096)
    return {};
  in.get();
  p.px.resize(static_cast<size_t>(p.w) * static_cast<size_t>(p.h));
  for (uint32_t& c : p.px) {
    uint8_t rgb[3] = {};
    in.read(reinterpret_cast<char*>(rgb), 3);
    c = static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
  }
  if (!in) return {};
  return p;
}

// Pixels other than black inside a rectangle given in 640 x 480 units.
uint32_t lit(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  uint32_t n = 0;
  for (int32_t y = y0 * p.h / 480; y < y1 * p.h / 480 && y < p.h; ++y)
    for (int32_t x = x0 * p.w / 640; x < x1 * p.w / 640 && x < p.w; ++x)
      if (p.px[static_cast<size_t>(y) * p.w + x] != 0) ++n;
  return n;
}

// The HUD's green: green well above red and blue.
uint32_t hud_pixels(const Picture& p) {
  uint32_t n = 0;
  for (uint32_t c : p.px) {
    uint32_t r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    if (g > 150 && g > r + 40 && g > b + 40) ++n;
  }
  return n;
}

// Sky above, terrain below: most samples of the bottom band are in colours that the top band does not hold.
bool sky_over_ground(const Picture& p) {
  std::vector<uint32_t> top;
  for (int32_t y = 0; y < p.h / 5; y += 4)
    for (int32_t x = 0; x < p.w; x += 4) top.push_back(p.px[static_cast<size_t>(y) * p.w + x]);
  std::sort(top.begin(), top.end());
  int32_t below = 0, other = 0;
  for (int32_t y = p.h * 4 / 5; y < p.h; y += 4)
    for (int32_t x = 0; x < p.w; x += 4) {
      ++below;
      if (!std::binary_search(top.begin(), top.end(), p.px[static_cast<size_t>(y) * p.w + x])) ++other;
    }
  return below > 0 && other * 2 > below;
}

class NetworkGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat_NetStart());
    PLAT_NET_HOST h = plat_NetOpenHost(0, 1);
    port_ = plat_NetHostPort(h);
    plat_NetCloseHost(h);
    ASSERT_NE(port_, 0);
    // The server port is mapped for this test in both game processes, which inherit the environment.
    setenv("ZPH_NET_PORTS", ("4533=" + std::to_string(port_)).c_str(), 1);
    setenv("ZPH_NET_LOOPBACK_ONLY", "1", 1);
    dir_ = fs::temp_directory_path() / ("zph_netgame_" + std::to_string(port_));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (int32_t p : peers_) plat_ProgramKill(p);
    unsetenv("ZPH_NET_PORTS");
    if (!getenv("ZPH_KEEP")) fs::remove_all(dir_);
  }
  int32_t start(const std::string& name, const std::string& script, int32_t seconds) {
    fs::path script_path = dir_ / (name + ".script");
    std::ofstream(script_path) << script;
    std::string prefix = (dir_ / name).string(), limit = std::to_string(seconds);
    const char* args[] = {script_path.c_str(), prefix.c_str(), limit.c_str(), nullptr};
    fs::path peer(ZPH_GAME_PEER);
    plat_ProgramSetFolder(peer.parent_path().c_str());
    int32_t handle = plat_ProgramStart(peer.filename().c_str(), args, (dir_ / (name + ".out")).c_str());
    plat_ProgramSetFolder(nullptr);
    if (handle > 0) peers_.push_back(handle);
    return handle;
  }
  std::string dump(const std::string& name) { return read_file(dir_ / (name + ".dump")); }
  // Waits until the peer's dump holds the text, or the time has passed.
  bool wait_for(const std::string& name, const std::string& text, int32_t seconds) {
    for (auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;) {
      if (dump(name).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  uint16_t port_ = 0;
  fs::path dir_;
  std::vector<int32_t> peers_;
};

TEST_F(NetworkGame, AClientJoinsADedicatedServerFliesWithTheHudAndItsSeatIsFreedWhenItLeaves) {
  // A key ends the intro; at the main menu the server hosts as the host screen does.
  int32_t server = start("server", "any 200 tap 27\nmain-menu 40 host Corvex pw\n", 150);
  ASSERT_GT(server, 0);
  ASSERT_TRUE(wait_for("server", "entered server-mode", 60)) << dump("server") << read_file(dir_ / "server.out");

  // The client searches 127.0.0.1 and joins with the password; in flight: the afterburner, the pilot's view,
  // a frame kept, then Esc, Y back to the menus.
  const std::string flight =
      "any 200 tap 27\n"
      "main-menu 40 join 127.0.0.1 pw\n"
      "join-mode 120 down " +
      std::to_string(VK_BACK) + "\njoin-mode 40 tap " + std::to_string(0x71) +
      "\njoin-mode 120 keep flight\n"
      "join-mode 10 tap 27\njoin-mode 20 tap 89\nmain-menu 40 close\n";
  int32_t client = start("client", flight, 120);
  ASSERT_GT(client, 0);
  int32_t code = -1;
  for (auto until = Clock::now() + std::chrono::seconds(110); Clock::now() < until;) {
    if (plat_ProgramPoll(client, &code) == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string client_dump = dump("client");
  EXPECT_EQ(code, 0) << client_dump << read_file(dir_ / "client.out");
  EXPECT_NE(client_dump.find("join 0"), std::string::npos) << client_dump;
  EXPECT_NE(client_dump.find("server-id 0"), std::string::npos) << client_dump;
  size_t flew = client_dump.find("entered join-mode");
  ASSERT_NE(flew, std::string::npos) << client_dump;
  EXPECT_NE(client_dump.find("entered main-menu", flew), std::string::npos) << "back at the main menu after Esc, Y\n"
                                                                            << client_dump;

  Picture flight_frame = read_ppm(dir_ / "client_flight.ppm");
  ASSERT_GT(flight_frame.w, 0) << "the client's frame in flight";
  EXPECT_TRUE(sky_over_ground(flight_frame)) << "the airfield's terrain under the sky";
  EXPECT_GT(hud_pixels(flight_frame), 200u) << "the HUD in its green";

  // The server seated the client in slot 0 with its call sign, and freed the seat when it left.
  auto freed_after_seated = [](const std::string& d) {
    size_t seated = d.find("seats 0:");
    return seated != std::string::npos && d.find("seats none", seated) != std::string::npos;
  };
  for (auto until = Clock::now() + std::chrono::seconds(20);
       Clock::now() < until && !freed_after_seated(dump("server"));)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string server_dump = dump("server");
  EXPECT_TRUE(freed_after_seated(server_dump)) << "seated, then the seat free after Esc, Y\n" << server_dump;
  size_t seated = server_dump.find("seats 0:");
  ASSERT_NE(seated, std::string::npos) << server_dump;
  std::string call_sign = server_dump.substr(seated + 8, server_dump.find(' ', seated + 8) - seated - 8);
  EXPECT_NE(client_dump.find("call-sign " + call_sign + "\n"), std::string::npos)
      << "the client's call sign on its seat\n"
      << server_dump << client_dump;

  // The server's status frame: the receive-load chart's 32 bars with its caption under them.
  Picture status = read_ppm(dir_ / "server_status.ppm");
  ASSERT_GT(status.w, 0) << "the server's kept frame";
  EXPECT_GT(lit(status, 398, 60, 530, 82), 16u) << "the chart's bars";
  EXPECT_GT(lit(status, 400, 86, 520, 102), 100u) << "the caption PACKET RECEIVE LOAD";
}

}  // namespace
