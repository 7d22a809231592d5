// Frames of the first flight's path as the player sees them, in software at 640 x 480 x 16: the
// main menu (idle, and with its whole window redrawn), the options pages 1 to 4, the keyboard
// remapping page with its rows filled and the 3-D card dialog, the flight in the follow view (the jet)
// and in the pilot's view (the HUD). The whole program runs on the virtual clock, driven by keys;
// at each point the screen's own draw routine runs a batch of frames, timed on the real clock,
// and its milliseconds and frames a second are printed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "frontend/mnu.h"
#include "frontend/mnu_engine.h"
#include "frontend/mnu_options.h"
#include "platform/plat_audio.h"
#include "platform/plat_timer.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "tools/content.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWarmUp = 20;
constexpr int32_t kFrames = 200;

// One step of the path: once the chain has been in the screen for the ticks given, a frame row
// is measured (when named), then the key goes down (hold), up (release) or both (tap).
struct Step {
  const _SCREEN_DESC* screen;
  uint32_t after;
  uint32_t tap = 0, hold = 0, release = 0;
  const char* row = nullptr;
  void (*act)() = nullptr;     // run before the row, on the screen
  void (*before)() = nullptr;  // run before each frame of the row
};

struct Row {
  std::string name;
  double ms = 0;
};

struct PathRun {
  std::vector<Step> steps;
  size_t next = 0;
  const _SCREEN_DESC* screen = nullptr;
  uint32_t since = 0, last_tick = 0;
  bool busy = false;  // a measurement is drawing: the clock hook does nothing meanwhile
  std::vector<const _SCREEN_DESC*> entered;
  std::vector<Row> rows;
} g_run;

// The screen's own frame, drawn a batch of times on the real clock; before each frame, when
// given, a routine that asks for more to be drawn.
void measure(const _SCREEN_DESC* screen, const char* name, void (*before)() = nullptr) {
  for (int32_t i = 0; i < kWarmUp; ++i) {
    if (before) before();
    screen->draw();
  }
  auto start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < kFrames; ++i) {
    if (before) before();
    screen->draw();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  g_run.rows.push_back({name, seconds * 1000.0 / kFrames});
}

// The whole main menu window drawn again, as on entering it.
void invalidate_main_menu() { mnu_Invalidate(mnu_Context, "WndMain", nullptr, 0); }
// The options screen's whole window drawn again, as on a page change; the next page, and the 3-D card
// dialog opened.
void invalidate_options() { mnu_Invalidate(mnu_Context, "WndOption", nullptr, 0); }
void next_page() { mnu_OptionPageStep(1); }
void open_3d() {
  mnu_OptionPageStep(-4);
  mnu_Option3DDialogOpen();
}

void on_tick(uint32_t) {
  PathRun& r = g_run;
  if (r.busy) return;
  uint32_t tick = app_TickCount.load();
  if (tick == r.last_tick) return;
  r.last_tick = tick;
  if (tick > 30000) plat_RaiseCloseRequest();  // the path never got through: give up
  if (r.next >= r.steps.size()) return;
  const Step& s = r.steps[r.next];
  const _SCREEN_DESC* now = r.entered.empty() ? nullptr : r.entered.back();
  if (now != s.screen) return;
  if (r.screen != now) {
    r.screen = now;
    r.since = tick;
  }
  if (tick - r.since < s.after) return;
  if (s.act) s.act();
  if (s.row) {
    r.busy = true;
    measure(now, s.row, s.before);
    if (now == &mnu_MainMenu) measure(now, "main menu, whole window redrawn", invalidate_main_menu);
    r.busy = false;
  }
  if (s.tap) {
    plat_TestKeyEvent(app_State.main_window, s.tap, true);
    plat_TestKeyEvent(app_State.main_window, s.tap, false);
  }
  if (s.hold) plat_TestKeyEvent(app_State.main_window, s.hold, true);
  if (s.release) plat_TestKeyEvent(app_State.main_window, s.release, false);
  ++r.next;
  r.since = tick;
}

void on_screen(const _SCREEN_DESC* record) {
  g_run.entered.push_back(record);
  g_run.screen = nullptr;
}

}  // namespace

int main() {
  const fs::path old = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("zph_path_bench_" + std::to_string(getpid()));
  fs::remove_all(dir);
  if (content_WriteDemoInstallation(dir.string()) != 0) {
    std::fprintf(stderr, "the demo installation could not be written\n");
    return 1;
  }
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  fs::current_path(dir);

  const _SCREEN_DESC* menu = &mnu_MainMenu;
  const _SCREEN_DESC* options = &mnu_OptionScreen;
  const _SCREEN_DESC* quick = &mnu_QuickMisScreen;
  const _SCREEN_DESC* brief = &mnu_MisBriefScreen;
  const _SCREEN_DESC* flight = &client_HostMode;
  g_run.steps = {
      {menu, 40, VK_ESCAPE},  // the intro ends
      {menu, 200, 'P', 0, 0, "main menu, nothing changed"},
      {options, 80, 0, 0, 0, "options page 1, whole window", nullptr, invalidate_options},
      {options, 2, 0, 0, 0, "options page 2, whole window", next_page, invalidate_options},
      {options, 2, 0, 0, 0, "options page 3, whole window", next_page, invalidate_options},
      {options, 2, 0, 0, 0, "options page 4, whole window", next_page, invalidate_options},
      {options, 2, 0, 0, 0, "options keyboard rows, whole window", next_page, invalidate_options},
      {options, 2, VK_ESCAPE, 0, 0, "options 3-D card dialog", open_3d},  // Esc closes it
      {options, 20, VK_ESCAPE},
      {menu, 80, 'S'},
      {quick, 80, VK_RETURN},
      {brief, 80, VK_RETURN},
      {flight, 200, VK_BACK},                                      // full afterburner
      {flight, 400, 0, VK_DOWN, 0},                                // the stick back
      {flight, 240, 0, 0, VK_DOWN},                                // and centred, climbing
      {flight, 200, 0x71, 0, 0, "flight, follow view (the jet)"},  // then F2
      {flight, 40, 0, 0, 0, "flight, pilot's view (the HUD)"},
      {flight, 20, VK_ESCAPE},  // the abort pop-up
      {flight, 40, 'Y'},
      {flight, 80, VK_ESCAPE},  // the statistics page
      {brief, 80, VK_ESCAPE},
      {quick, 80, VK_ESCAPE},
      {menu, 80, 'E'},
  };
  plat_AudioSelectHandDriven(true);
  plat_ClockSelectVirtual(true);
  plat_ClockSetVirtualHook(on_tick);
  state_EnterWatch = on_screen;
  int32_t code = WinMain(nullptr, nullptr, "MANY", SW_SHOWDEFAULT);
  state_EnterWatch = nullptr;
  plat_ClockSetVirtualHook(nullptr);
  plat_ClockSelectVirtual(false);
  plat_AudioSelectHandDriven(false);
  fs::current_path(old);
  fs::remove_all(dir);

  std::printf("%-38s %10s %10s   (software, 640 x 480 x 16, %d frames)\n", "frame", "ms", "fps", kFrames);
  for (const Row& row : g_run.rows) std::printf("%-38s %10.3f %10.1f\n", row.name.c_str(), row.ms, 1000.0 / row.ms);
  if (g_run.next != g_run.steps.size() || code != 0) {
    std::fprintf(stderr, "the path stopped at step %zu (exit code %d)\n", g_run.next, code);
    return 1;
  }
  return 0;
}
