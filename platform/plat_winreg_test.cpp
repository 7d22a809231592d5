// The window registry across programs: a second program's title found and read, its end seen
// (also after a kill), WM_CLOSE delivered, user messages and routines dropped.
#include "platform/plat_winreg.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/plat_program.h"

namespace {

namespace fs = std::filesystem;

// A file that is not there yet reads as an empty string, so StartPeer can poll before the peer has
// written its output.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class PlatWinReg : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zph-winreg-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The old value is copied before setenv, which may invalidate the pointer from getenv;
    // had_old_ tells an unset variable from an empty one.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    had_old_ = old != nullptr;
    if (old) old_ = old;
    // The registry keeps its sockets under this folder, so a fresh one per test keeps other
    // programs' windows out of the exact counts that the tests expect.
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    ASSERT_TRUE(plat_Init());
  }
  void TearDown() override {
    if (had_old_)
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(dir_);
  }
  // Starts the peer program with a title: its handle, and the id it published in *id.
  int32_t StartPeer(const char* title, uint32_t* id) {
    plat_ProgramSetFolder(ZPH_WINREG_PEER_DIR);
    std::string out = dir_ + "/" + std::to_string(++peers_) + ".out";
    const char* args[] = {title, nullptr};
    int32_t handle = plat_ProgramStart("zph_winreg_peer", args, out.c_str());
    plat_ProgramSetFolder(nullptr);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The peer prints its id and a newline after publishing, so the newline shows that the number
    // is complete. If no output comes within five seconds, strtoul turns the empty text into 0,
    // which is not a published id.
    while (read_file(out).find('\n') == std::string::npos && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    *id = static_cast<uint32_t>(std::strtoul(read_file(out).c_str(), nullptr, 10));
    return handle;
  }
  int32_t EndOf(int32_t handle) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // 999 lies outside the 0 to 255 of an exit status, so a program still running after five
    // seconds is not mistaken for one that ended.
    int32_t code = 999;
    while (plat_ProgramPoll(handle, &code) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return code;
  }
  // A request written straight to the owner's socket, as a foreign program could.
  bool RawRequest(int32_t pid, const std::string& text) {
    // Going round plat_RegistryPost, which refuses such messages on the sender's side, puts the
    // owner's own check to the test.
    std::string path = dir_ + "/zph-windows/" + std::to_string(pid) + ".sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bool sent = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
                write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    char answer;
    // The wait for one byte holds the test until the owner has answered. The value is not looked
    // at: true means answered, not accepted.
    if (sent) sent = read(fd, &answer, 1) == 1;
    close(fd);
    return sent;
  }
  std::string dir_, old_;
  bool had_old_ = false;
  int peers_ = 0;
};

TEST_F(PlatWinReg, ASecondProgramsTitleIsFoundReadAndGoneAfterItsEnd) {
  uint32_t id = 0;
  int32_t peer = StartPeer("TBQ Orbisnet Page [NK=abc]", &id);
  ASSERT_GT(peer, 0);
  ASSERT_NE(id, 0u);
  uint32_t ids[16];
  uint32_t found = 0;
  int32_t n = plat_RegistryWindows(ids, 16);
  for (int32_t i = 0; i < n; ++i) {
    char title[256];
    plat_RegistryGetText(ids[i], title, sizeof(title));
    if (std::strstr(title, "[NK=")) found = ids[i];
  }
  ASSERT_EQ(found, id);
  // Eight bytes hold seven characters and the terminator, so the title is cut to "TBQ Orb" and the
  // length returned is 7.
  char small[8];
  EXPECT_EQ(plat_RegistryGetText(id, small, sizeof(small)), 7);
  EXPECT_STREQ(small, "TBQ Orb");
  EXPECT_TRUE(plat_RegistryIsWindow(id));

  // User messages and routines are refused here and dropped by the owner; a minimise is taken.
  EXPECT_FALSE(plat_RegistryPost(id, WM_USER + 5, 0, 0));
  EXPECT_FALSE(plat_RegistryPost(id, WM_USER, 1234, 0));
  // The text is the window id, the message and its two parameters in decimal: 1024 is WM_USER and
  // 1029 is WM_USER + 5, the two refused above.
  EXPECT_TRUE(RawRequest(peer, std::to_string(id) + " 1024 4198400 7"));
  EXPECT_TRUE(RawRequest(peer, std::to_string(id) + " 1029 0 0"));
  EXPECT_TRUE(plat_RegistryShow(id, SW_MINIMIZE));
  EXPECT_FALSE(plat_RegistryShow(id, SW_SHOW));
  EXPECT_TRUE(plat_RegistryPost(id, WM_CLOSE, 0, 0));
  EXPECT_EQ(EndOf(peer), 5) << "7: a user message reached the window; 9: the close never did";
  EXPECT_FALSE(plat_RegistryIsWindow(id));
  EXPECT_EQ(plat_RegistryGetText(id, small, sizeof(small)), 0);
  EXPECT_EQ(plat_RegistryWindows(ids, 16), 0);
  EXPECT_FALSE(plat_RegistryPost(id, WM_CLOSE, 0, 0));
}

TEST_F(PlatWinReg, AKilledProgramsWindowIsGoneAndThisProgramsTitleFollowsItsChanges) {
  uint32_t first = 0, second = 0;
  int32_t killed = StartPeer("one", &first);
  int32_t kept = StartPeer("two", &second);
  ASSERT_GT(killed, 0);
  ASSERT_GT(kept, 0);
  // StartPeer waits for the first id before it returns, so the second peer publishes later and its
  // id must be the greater.
  EXPECT_GT(second, first);
  uint32_t ids[16];
  ASSERT_EQ(plat_RegistryWindows(ids, 16), 2);
  EXPECT_EQ(ids[0], first);  // publication order
  // No wait follows the stop: the registry must know the window is gone as soon as
  // plat_ProgramStop returns.
  plat_ProgramStop(killed, 0);
  EXPECT_FALSE(plat_RegistryIsWindow(first));
  ASSERT_EQ(plat_RegistryWindows(ids, 16), 1);
  EXPECT_EQ(ids[0], second);

  plat_RegisterClass("WINREGSELF", plat_DefWindowProc);
  PLAT_HWND own = plat_CreateWindow("WINREGSELF", "before", 0, 0, 16, 16);
  uint32_t id = plat_WindowPublish(own, "WINREGSELF");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(plat_WindowPublishedId(own), id);
  // The window is not published again: the new title must reach the registry through
  // plat_SetWindowText alone.
  plat_SetWindowText(own, "after");
  char title[32];
  plat_RegistryGetText(id, title, sizeof(title));
  EXPECT_STREQ(title, "after");
  plat_DestroyWindow(own);
  EXPECT_FALSE(plat_RegistryIsWindow(id));
  EXPECT_TRUE(plat_RegistryPost(second, WM_CLOSE, 0, 0));
  EXPECT_EQ(EndOf(kept), 5);
}

}  // namespace
