// How the program ends when asked to in the middle of its work, end to end: the whole program run headless in a
// copy of the demo installation on the virtual clock; a close, a quit or a terminal signal that arrives while a
// flight's frame is drawn, and a quit during the intro movie.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/screen_chain.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"

namespace {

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

void on_present() {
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

class ProgramEnds : public DemoCopy {
 public:
  void leave() { demo_Leave(dir_, old_); }
  const WholeRun& run() const { return run_; }
  int32_t play(std::vector<PathStep> path, uint32_t give_up_tick) {
    run_.path = std::move(path);
    run_.give_up_tick = give_up_tick;
    run_.presented = on_present;
    return run_Play(&run_);
  }

  WholeRun run_;
};

// A program that ended in the middle of a flight leaves the flight's state behind (the process would end with it):
// each case runs in a process of its own, which reports what it saw in one line and ends with the program's code.
void fly_and_end(ProgramEnds* test, Layer layer, Ending ending) {
  g_frame = FrameSeen{};
  g_frame.layer = layer;
  g_frame.ending = ending;
  std::vector<PathStep> path = {
      {&mnu_MainMenu, 40, {VK_ESCAPE}},  // the intro ends
      {&mnu_MainMenu, 200, {'S'}},
      {&mnu_QuickMisScreen, 80, {VK_RETURN}},
      {&mnu_MisBriefScreen, 80, {VK_RETURN}},
      {&client_HostMode, 100, {}, 0, 0, arm_layers},
  };
  const size_t steps = path.size();
  int32_t code = test->play(std::move(path), 20000);
  const WholeRun& run = test->run();
  bool later = true;
  for (int32_t l = layer + 1; l < kLayers; ++l) later = later && g_frame.reached[l];
  std::fprintf(stderr, "seen: steps %d posted %d later %d presented %d whole %d prompt %d gave_up %d exit %d\n",
               run.path_next == steps, g_frame.posted, later, g_frame.presented, g_frame.whole,
               g_frame.posted && app_TickCount.load() - g_frame.tick < 100, run.gave_up, code);
  std::fflush(stderr);
  test->leave();
  demo_RemoveWritten();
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
