// Programs of the program folder: names found and refused, output to a file, the exit code polled.
#include "platform/plat_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Fills a fresh temporary folder with small shell scripts, makes it the program folder, and starts
// them by name. What a script did is judged from the output file, read back with Read, and from
// the exit code, which WaitFor gets by polling. TearDown puts the program folder back to the
// default before it deletes the scripts.
class PlatProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, which then
    // holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "zph-prog-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Prints its arguments a line each, then ends with the code its first argument names.
    Write("helper", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done\nexit \"$1\"\n", 0700);
    Write("patchrun", "#!/bin/sh\necho patched\n", 0700);
    // Mode 0600 leaves out the execute permission: the file is there, yet must be refused.
    Write("notes", "#!/bin/sh\necho no\n", 0600);
    plat_ProgramSetFolder(dir_.c_str());
  }
  void TearDown() override {
    plat_ProgramSetFolder(nullptr);
    fs::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text, int mode) {
    // The unnamed stream closes at the end of the statement, so the script is complete and no
    // longer open for writing when it is started.
    std::ofstream(dir_ + "/" + name) << text;
    chmod((dir_ + "/" + name).c_str(), static_cast<mode_t>(mode));
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Polls as a pumping caller would, for at most five seconds: the exit code, or 999.
  int32_t WaitFor(int32_t handle) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // 998 and 999 lie outside the exit codes 0 to 255 and differ from -1, so they cannot be
    // mistaken for a program's end.
    int32_t code = 999;
    while (std::chrono::steady_clock::now() < until) {
      int32_t state = plat_ProgramPoll(handle, &code);
      if (state == 1) return code;
      if (state < 0) return 998;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 999;
  }
  std::string dir_;
};

TEST_F(PlatProgramTest, AStartedProgramsOutputReachesTheFileAndItsExitCodeIsRead) {
  // A shell would split the second argument, expand the third and cut the fourth at the semicolon.
  const char* args[] = {"7", "two words", "$HOME", "a;b", nullptr};
  std::string out = dir_ + "/out.txt";
  int32_t handle = plat_ProgramStart("HELPER", args, out.c_str());
  ASSERT_GT(handle, 0);
  EXPECT_EQ(WaitFor(handle), 7);
  // Each argument arrives whole and untouched: no shell read the vector.
  EXPECT_EQ(Read(out), "[7]\n[two words]\n[$HOME]\n[a;b]\n");
  int32_t again = -5;
  EXPECT_EQ(plat_ProgramPoll(handle, &again), 1);
  EXPECT_EQ(again, 7);
  EXPECT_EQ(plat_ProgramPoll(123456789, &again), -1);

  // No file has this name, so ".EXE" is dropped and the rest lowered to "patchrun".
  int32_t patch = plat_ProgramStart("PatchRun.EXE", nullptr, out.c_str());
  ASSERT_GT(patch, 0);
  EXPECT_EQ(WaitFor(patch), 0);
  // The first program's four lines are gone, which shows that the output file was emptied at the
  // start.
  EXPECT_EQ(Read(out), "patched\n");
}

TEST_F(PlatProgramTest, AStoppedProgramEndsAndOneThatIgnoresTheRequestIsKilled) {
  // Each says it is ready once its signal handling is in place.
  Write("sleeper", "#!/bin/sh\necho ready\nexec sleep 30\n", 0700);
  // Ignores the terminate signal, so only the kill can end it; the sleeper has no trap and ends at
  // the first request.
  Write("stubborn", "#!/bin/sh\ntrap '' TERM\necho ready\nwhile :; do sleep 1; done\n", 0700);
  for (const char* name : {"sleeper", "stubborn"}) {
    std::string out = dir_ + "/" + name + ".out";
    int32_t handle = plat_ProgramStart(name, nullptr, out.c_str());
    ASSERT_GT(handle, 0);
    auto ready_by = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Without this wait the signal could arrive before the trap is set, and the stubborn script
    // would end like the other.
    while (Read(out) != "ready\n" && std::chrono::steady_clock::now() < ready_by)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(Read(out), "ready\n");
    int32_t code = 0;
    EXPECT_EQ(plat_ProgramPoll(handle, &code), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(plat_ProgramStop(handle, 300));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(plat_ProgramPoll(handle, &code), 1);
    // One ends by the terminate signal and one by the kill; neither exits by itself, so both read
    // -1.
    EXPECT_EQ(code, -1) << name;
  }
  EXPECT_FALSE(plat_ProgramStop(987654321, 10));
}

TEST_F(PlatProgramTest, NamesWithASeparatorADriveOrDotDotAndFilesThatMayNotRunAreRefused) {
  fs::create_directory(dir_ + "/sub");
  // The file exists and may be run, so only the separator in its name can be the reason for
  // refusing it.
  Write("sub/inner", "#!/bin/sh\nexit 0\n", 0700);
  char path[1024];
  ASSERT_TRUE(plat_ProgramPath("helper", path, sizeof(path)));
  EXPECT_EQ(std::string(path), dir_ + "/helper");
  // "sh" would be found on a usual search path but is not in the folder, so its refusal shows that
  // the search path is not used.
  const char* refused[] = {"",         "..",      ".",     "sub/inner", "sub\\inner", "../helper",
                           "C:helper", "/bin/sh", "notes", "missing",   "sh",         "missing.exe"};
  for (const char* name : refused) {
    EXPECT_FALSE(plat_ProgramPath(name, path, sizeof(path))) << name;
    EXPECT_EQ(plat_ProgramStart(name, nullptr, nullptr), 0) << name;
  }
}

}  // namespace
