// The first flight, end to end: the whole program run headless in a copy of the demo
// installation, on the virtual clock and the hand-driven sound device, driven by key events at
// given ticks. Each screen entered, and a text dump of the run once a second, are kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_audio.h"
#include "platform/plat_timer.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "shell/app/app_run.h"
#include "shell/app/state.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "tools/content.h"

namespace fs = std::filesystem;

namespace {

// One key event of the script: at the tick, the key goes down or up.
struct KeyStep {
  uint32_t tick;
  uint32_t vk;
  bool down;
};

// The run: its script, what was seen, and when it gives up.
struct FlightRun {
  std::vector<KeyStep> script;
  size_t next = 0;
  uint32_t last_tick = 0;
  uint32_t give_up_tick = 0;
  bool gave_up = false;
  std::vector<const _SCREEN_DESC*> screens;  // in the order entered
  std::ostringstream dump;                   // once a second
};
FlightRun* g_run = nullptr;

// The frame on screen as a checksum, for the dump.
uint32_t frame_checksum() {
  static std::vector<uint32_t> pixels(1024 * 768);
  int32_t w = 0, h = 0;
  if (!plat_VideoLastFrame(pixels.data(), static_cast<int32_t>(pixels.size()), &w, &h)) return 0;
  uint32_t c = 0;
  for (int32_t i = 0; i < w * h; ++i) c = (c << 1 | c >> 31) + pixels[i];
  return c;
}

void on_clock(uint32_t) {
  FlightRun& r = *g_run;
  uint32_t tick = app_TickCount.load();
  if (tick == r.last_tick) return;
  r.last_tick = tick;
  while (r.next < r.script.size() && r.script[r.next].tick <= tick) {
    const KeyStep& k = r.script[r.next++];
    plat_TestKeyEvent(app_State.main_window, k.vk, k.down);
  }
  if (tick % 40 == 0)
    r.dump << "tick " << tick << " screens " << r.screens.size() << " frame " << frame_checksum() << "\n";
  if (tick >= r.give_up_tick && !r.gave_up) {
    r.gave_up = true;
    plat_RaiseCloseRequest();
  }
}

void on_enter(const _SCREEN_DESC* record) { g_run->screens.push_back(record); }

// A demo installation of its own with private runtime and configuration folders, entered.
class FirstFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("zph_flight_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    ASSERT_EQ(content_WriteDemoInstallation(dir_.string()), 0);
    fs::create_directories(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    fs::current_path(dir_);
    plat_AudioSelectHandDriven(true);
    plat_ClockSelectVirtual(true);
    plat_ClockSetVirtualHook(on_clock);
    state_EnterWatch = on_enter;
    g_run = &run_;
  }
  void TearDown() override {
    state_EnterWatch = nullptr;
    plat_ClockSetVirtualHook(nullptr);
    plat_ClockSelectVirtual(false);
    plat_AudioSelectHandDriven(false);
    g_run = nullptr;
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  int32_t play(std::vector<KeyStep> script, uint32_t give_up_tick) {
    run_.script = std::move(script);
    run_.give_up_tick = give_up_tick;
    return WinMain(nullptr, nullptr, "MANY", SW_SHOWDEFAULT);
  }

  fs::path old_, dir_;
  FlightRun run_;
};

TEST_F(FirstFlight, TheGameStartsAndEndsByTheMainMenusExitWithTheSettingsSaved) {
  // A key ends the intro movie; E is the Exit button's hot key.
  int32_t code = play({{200, VK_ESCAPE, true}, {202, VK_ESCAPE, false}, {600, 'E', true}, {602, 'E', false}}, 4000);
  EXPECT_FALSE(run_.gave_up) << "the game ended by its own exit\n" << run_.dump.str();
  EXPECT_EQ(code, 0);
  EXPECT_GE(run_.screens.size(), 1u);
  EXPECT_TRUE(fs::exists("ZEPHR.SAV"));
  std::printf("%s", run_.dump.str().c_str());
}

}  // namespace
