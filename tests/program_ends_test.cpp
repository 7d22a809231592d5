// How the program ends when asked to in the middle of its work, end to end: the whole program run headless in a
// copy of the demo installation on the virtual clock; a close, a quit or a terminal signal that arrives while a
// flight's frame is drawn, and a quit during the intro movie.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "app/wnd.h"
#include "flight/model/player.h"
#include "flight/view/frame_render.h"
#include "frontend/mnu.h"
#include "graphics/disp.h"
#include "graphics/frame.h"
#include "graphics/kdv.h"
#include "platform/plat_audio.h"
#include "platform/plat_timer.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/screen_chain.h"
#include "tools/content.h"

namespace fs = std::filesystem;

namespace {

// One step of the path: once the chain has been in the screen for the ticks given, counted from the step before,
// a routine may act, then the keys are pressed and released in order.
struct Step {
  const _SCREEN_DESC* screen;
  uint32_t after;
  std::vector<uint32_t> taps;
  void (*act)() = nullptr;
};

struct PathRun {
  std::vector<Step> path;
  size_t next = 0;
  uint32_t armed_tick = 0;
  const _SCREEN_DESC* armed_screen = nullptr;
  uint32_t last_tick = 0;
  uint32_t give_up_tick = 0;
  bool gave_up = false;
  std::vector<const _SCREEN_DESC*> screens;
  std::ostringstream log;
};
PathRun* g_run = nullptr;

void on_clock(uint32_t) {
  PathRun& r = *g_run;
  uint32_t tick = app_TickCount.load();
  if (tick == r.last_tick) return;
  r.last_tick = tick;
  if (tick >= r.give_up_tick && !r.gave_up) {
    r.gave_up = true;
    plat_RaiseCloseRequest();
  }
  if (r.next >= r.path.size()) return;
  const Step& step = r.path[r.next];
  const _SCREEN_DESC* now = r.screens.empty() ? nullptr : r.screens.back();
  if (now != step.screen) {
    r.armed_screen = nullptr;
    return;
  }
  if (r.armed_screen != now || r.armed_tick == 0) {
    r.armed_screen = now;
    r.armed_tick = tick;
  }
  if (tick - r.armed_tick < step.after) return;
  if (step.act) step.act();
  for (uint32_t vk : step.taps) {
    plat_TestKeyEvent(app_State.main_window, vk, true);
    plat_TestKeyEvent(app_State.main_window, vk, false);
  }
  r.log << "tick " << tick << " step " << r.next << "\n";
  ++r.next;
  r.armed_tick = tick;
}

void on_enter(const _SCREEN_DESC* record) {
  g_run->screens.push_back(record);
  g_run->armed_screen = nullptr;
}

// The flight frame's layers in their order, and what arrives at one of them.
enum Layer { kTerrain, kHud, kMessages, kOverlays, kLayers };
const char* const kLayerNames[kLayers] = {"terrain", "hud", "messages", "overlays"};
enum Ending { kWindowClose, kSignal, kQuit };
const char* const kEndingNames[] = {"window close", "terminal signal", "quit"};

// What the frame that met the request saw.
struct FrameSeen {
  Layer layer = kTerrain;
  Ending ending = kWindowClose;
  bool armed = false;
  bool posted = false;
  uint32_t frame = 0;  // frame_Counter of the frame it arrived in
  uint32_t tick = 0;
  bool reached[kLayers] = {};  // layers of that frame drawn after the request
  bool presented = false;      // that frame reached the display
  bool whole = true;           // window, display and program still there at every later layer
  void (*original[kLayers])() = {};
};
FrameSeen g_frame;

bool still_running() {
  return app_State.main_window && !app_State.window_destroyed && !wnd_QuitFlag && !state_Chain.abort;
}

void at_layer(Layer layer) {
  FrameSeen& f = g_frame;
  if (f.armed && !f.posted && f.layer == layer) {
    f.posted = true;
    f.frame = frame_Counter;
    f.tick = app_TickCount.load();
    switch (f.ending) {
      case kWindowClose: plat_PostMessage(app_State.main_window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case kSignal: plat_RaiseCloseRequest(); break;
      case kQuit: plat_PostQuitMessage(0); break;
    }
  } else if (f.posted && frame_Counter == f.frame) {
    f.reached[layer] = true;
    if (!still_running() || !disp_ScreenView.pixels) f.whole = false;
  }
  if (f.original[layer]) f.original[layer]();
}

void on_present(const void*, int32_t, int32_t, int32_t, const PLAT_PIXEL_FORMAT*) {
  if (g_frame.posted && frame_Counter == g_frame.frame && !g_frame.presented) {
    g_frame.presented = true;
    if (!still_running()) g_frame.whole = false;
  }
}

// The HUD layer's own routine, which takes whether the HUD is drawn on the glass.
void (*g_original_hud)(int32_t on_glass) = nullptr;

// Puts the watch in front of each layer of the flight frame.
void arm_layers() {
  FrameSeen& f = g_frame;
  f.original[kTerrain] = frame_Layers.draw_terrain;
  g_original_hud = frame_Layers.aircraft_hud;
  f.original[kMessages] = frame_Layers.status_caption;
  f.original[kOverlays] = frame_Layers.timed_messages;
  frame_Layers.draw_terrain = [] { at_layer(kTerrain); };
  frame_Layers.aircraft_hud = [](int32_t on_glass) {
    at_layer(kHud);
    if (g_original_hud) g_original_hud(on_glass);
  };
  frame_Layers.status_caption = [] { at_layer(kMessages); };
  frame_Layers.timed_messages = [] { at_layer(kOverlays); };
  f.armed = true;
}

// The intro's loop passes, and the quit posted in one of them.
struct MovieSeen {
  int32_t passes = 0;
  int32_t quit_pass = -1;
  uint32_t quit_tick = 0;
};
MovieSeen g_movie;

void movie_pass() {
  ++g_movie.passes;
  if (g_movie.passes == 200) {
    g_movie.quit_pass = g_movie.passes;
    g_movie.quit_tick = app_TickCount.load();
    plat_PostQuitMessage(0);
  }
}

class ProgramEnds : public ::testing::Test {
 public:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("zph_ends_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    ASSERT_EQ(content_WriteDemoInstallation(dir_.string()), 0);
    fs::create_directories(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    fs::current_path(dir_);
    plat_AudioSelectHandDriven(true);
  }
  void TearDown() override { leave(); }
  void leave() {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  const PathRun& run() const { return run_; }
  int32_t play(std::vector<Step> path, uint32_t give_up_tick) {
    run_ = PathRun{};
    run_.path = std::move(path);
    run_.give_up_tick = give_up_tick;
    g_run = &run_;
    plat_ClockSelectVirtual(true);
    plat_ClockSetVirtualHook(on_clock);
    state_EnterWatch = on_enter;
    plat_VideoSetPresentWatch(on_present);
    int32_t code = WinMain(nullptr, nullptr, "MANY", SW_SHOWDEFAULT);
    plat_VideoSetPresentWatch(nullptr);
    state_EnterWatch = nullptr;
    plat_ClockSetVirtualHook(nullptr);
    plat_ClockSelectVirtual(false);
    g_run = nullptr;
    return code;
  }

  fs::path old_, dir_;
  PathRun run_;
};

// A program that ended in the middle of a flight leaves the flight's state behind (the process would end with it):
// each case runs in a process of its own, which reports what it saw in one line and ends with the program's code.
void fly_and_end(ProgramEnds* test, Layer layer, Ending ending) {
  g_frame = FrameSeen{};
  g_frame.layer = layer;
  g_frame.ending = ending;
  std::vector<Step> path = {
      {&mnu_MainMenu, 40, {VK_ESCAPE}},  // the intro ends
      {&mnu_MainMenu, 200, {'S'}},
      {&mnu_QuickMisScreen, 80, {VK_RETURN}},
      {&mnu_MisBriefScreen, 80, {VK_RETURN}},
      {&client_HostMode, 100, {}, arm_layers},
  };
  const size_t steps = path.size();
  int32_t code = test->play(std::move(path), 20000);
  const PathRun& run = test->run();
  bool later = true;
  for (int32_t l = layer + 1; l < kLayers; ++l) later = later && g_frame.reached[l];
  std::fprintf(stderr, "seen: steps %d posted %d later %d presented %d whole %d prompt %d gave_up %d exit %d\n",
               run.next == steps, g_frame.posted, later, g_frame.presented, g_frame.whole,
               g_frame.posted && app_TickCount.load() - g_frame.tick < 100, run.gave_up, code);
  std::fflush(stderr);
  test->leave();
  std::_Exit(code & 0xFF);
}

TEST_F(ProgramEnds, ACloseQuitOrSignalDuringAFlightFrameEndsThatFrameWholeAndTheProgramWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    Layer layer;
    Ending ending;
  };
  // Before the terrain pass, whose message pump meets it in the middle of the frame, each way; at each later
  // layer one way. Every case: the path reached the flight, the request arrived, the frame went on through its
  // later layers to the display with the window, its surface and the program still there, and the program ended
  // right after that frame, with 0.
  const Case cases[] = {{kTerrain, kWindowClose}, {kTerrain, kSignal}, {kTerrain, kQuit},
                        {kHud, kSignal},          {kMessages, kQuit},  {kOverlays, kWindowClose}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kEndingNames[c.ending]) + " at the " + kLayerNames[c.layer] + " layer");
    EXPECT_EXIT(fly_and_end(this, c.layer, c.ending), ::testing::ExitedWithCode(0),
                "seen: steps 1 posted 1 later 1 presented 1 whole 1 prompt 1 gave_up 0 exit 0");
  }
}

TEST_F(ProgramEnds, AQuitDuringTheIntroEndsTheMovieAndTheProgramWithZero) {
  g_movie = MovieSeen{};
  kdv_SetFrameCallback(movie_pass);
  int32_t code = play({}, 4000);
  kdv_SetFrameCallback(nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(run_.gave_up) << "the quit ended the program, not the close after " << run_.give_up_tick << " ticks";
  ASSERT_EQ(g_movie.quit_pass, 200) << "the intro played";
  EXPECT_EQ(g_movie.passes, g_movie.quit_pass) << "no pass of the movie after the quit";
  EXPECT_LT(app_TickCount.load() - g_movie.quit_tick, 40u);
  ASSERT_FALSE(run_.screens.empty());
  EXPECT_EQ(run_.screens.back(), &mnu_MainMenu) << "no screen after the main menu that played it";
}

}  // namespace
