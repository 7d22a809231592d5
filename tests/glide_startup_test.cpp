// The renderer plug-in at the game's start: with the plug-in and its 3-D runtime in the program
// folder the start-up binds it (the interleave flag read from the plug-in), and with the word
// SOFTWARE the library is not loaded. The runtime's trace shows what reached it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/mnu.h"
#include "graphics/hw3d.h"
#include "platform/plat_win.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"

namespace fs = std::filesystem;

namespace {

// What the start-up left, seen at the main menu.
struct Seen {
  int32_t available = -1, interleave = -1, status = 99;
  bool loaded = false;
};
Seen g_seen;

void look() {
  g_seen.available = hw3d_Available;
  g_seen.interleave = hw3d_ScanLineInterleave();
  g_seen.status = hw3d_BindStatus();
  g_seen.loaded = hw3d_LibraryLoaded();
}

class GlideStartup : public DemoCopy {
 protected:
  void SetUp() override {
    DemoCopy::SetUp();
    demo_AddRendererPlugin(dir_, "type=0,revision=2,units=1,sli=1,version=2.43");
  }
  void TearDown() override {
    demo_ForgetRendererBoard();
    DemoCopy::TearDown();
  }
  // Starts the game, ends the intro, looks at the main menu and closes the program there.
  int32_t start(const char* words) {
    g_seen = Seen{};
    WholeRun run;
    run.script = {{200, VK_ESCAPE, true}, {202, VK_ESCAPE, false}};
    run.path = {{&mnu_MainMenu, 20, {}, 0, 0, look}};
    run.close_at_path_end = true;
    run.give_up_tick = 4000;
    int32_t code = run_Play(&run, words);
    EXPECT_FALSE(run.gave_up) << run.log.str();
    return code;
  }
  std::string trace() { return run_ReadFile((dir_ / "glide.txt").string()); }
};

TEST_F(GlideStartup, TheProgramFoldersPluginIsBoundUnlessSoftwareIsAsked) {
  EXPECT_EQ(start("MANY"), 0);
  EXPECT_EQ(g_seen.status, 0);
  EXPECT_EQ(g_seen.available, 1);
  EXPECT_EQ(g_seen.interleave, 1);
  EXPECT_TRUE(g_seen.loaded);
  EXPECT_EQ(trace().find("grSstQueryBoards() = 1 {boards 1 type 0}\ngrGlideInit()\n"), 0u) << trace();
  EXPECT_NE(trace().find("grSstSelect(0)\n"), std::string::npos) << trace();
  fs::remove(dir_ / "glide.txt");
  EXPECT_EQ(start("MANY SOFTWARE"), 0);
  EXPECT_EQ(g_seen.status, 0);
  EXPECT_EQ(g_seen.available, 0);
  EXPECT_EQ(g_seen.interleave, 0);
  EXPECT_FALSE(g_seen.loaded);
  EXPECT_FALSE(fs::exists(dir_ / "glide.txt"));
}

}  // namespace
