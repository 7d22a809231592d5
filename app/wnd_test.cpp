// The window procedure, the pumps, posted routines and the game clock.
#include "app/wnd.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/app.h"
#include "app/state.h"
#include "app/wnd_test_support.h"
#include "platform/plat_timer.h"

namespace {

// These tests drive the window procedure, the pumps and the game clock on a real window, mostly by
// posting or sending a message, pumping, and reading the program-wide state. The fixture serves
// tests that keep the window. The WindowClose tests stand outside it because they can destroy the
// window: they run whole records through state_RunChain, with a shutdown hook that raises the
// abort flag, and ask test_MainWindow for a window each time. Clock and window state outlives a
// test, so each puts back what it changed.
class Window : public ::testing::Test {
 protected:
  // The reset comes after the pump, because messages left over from an earlier test go through the
  // procedure and may change the words being reset.
  void SetUp() override {
    window = test_MainWindow();
    test_Pump();
    wnd_ResetState();
    app_SetTimeCompression(1);
  }
  void TearDown() override {
    app_SetTimeCompression(1);
    app_State.keep_clock_running = 0;
  }
  PLAT_HWND window = nullptr;
};

TEST_F(Window, ShownWindowHasTheFocusHeadless) {
  EXPECT_EQ(app_State.focus.load(), 1);
  PLAT_RECT r = plat_GetClientRect(window);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
}

// Three hand-made ticks: the first, without focus, moves neither clock; the second counts because
// the clock is kept running, giving before + 1; the third counts because the focus is back, giving
// before + 2.
TEST_F(Window, ClockFreezesWithoutFocusUnlessKeptRunning) {
  app_State.focus = 1;
  app_State.keep_clock_running = 0;
  plat_SendMessage(window, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(app_State.focus.load(), 0);
  uint32_t before = app_TickCount;
  uint64_t real_before = app_RealTimeClock;
  app_TimerTick(0, 0);
  EXPECT_EQ(app_TickCount.load(), before);
  EXPECT_EQ(app_RealTimeClock.load(), real_before);

  wnd_SetKeepClockRunning(1);
  app_TimerTick(0, 0);
  EXPECT_EQ(app_TickCount.load(), before + 1);

  wnd_SetKeepClockRunning(0);
  plat_SendMessage(window, WM_SETFOCUS, 0, 0);
  app_TimerTick(0, 0);
  EXPECT_EQ(app_TickCount.load(), before + 2);
}

TEST_F(Window, CompressionSixAdvancesSixTicksAndRealTimeThree) {
  app_State.timer_period_ms = 25;
  app_StartTimer(0);
  app_StopTimer();  // only the step is wanted; the clock is driven by hand
  // 120 units a second over 25 ms is 120 x 25 / 1000 = 3, held in the high word of the 64-bit
  // step.
  EXPECT_EQ(app_RealTimeStep(), 3ull << 32);
  app_State.focus = 1;
  app_SetTimeCompression(6);
  // Set only after the timer has stopped, since a tick of its thread could otherwise add to the
  // value.
  app_RealTimeClock = 0;
  uint32_t before = app_TickCount;
  app_TimerTick(0, 0);
  EXPECT_EQ(app_TickCount.load(), before + 6);
  // Compression multiplies the game ticks only; real time still moves by one step of 3.
  EXPECT_EQ(app_RealTimeClock.load(), 3ull << 32);
}

TEST_F(Window, RealTimeStepForOtherPeriods) {
  // 120 x period / 1000 units, the fraction kept in the low word.
  app_State.timer_period_ms = 10;
  app_StartTimer(0);
  app_StopTimer();
  uint64_t step = app_RealTimeStep();
  // 120 x 10 / 1000 = 1.2: the high word holds 1, and dividing the whole step by 2 to the 32nd
  // brings back the fraction.
  EXPECT_EQ(step >> 32, 1u);
  EXPECT_NEAR(static_cast<double>(step) / 4294967296.0, 1.2, 1e-6);
  app_State.timer_period_ms = 25;
}

TEST_F(Window, TimerThreadAdvancesTheClock) {
  app_State.focus = 1;
  app_State.timer_period_ms = 5;
  uint32_t before = app_TickCount;
  app_StartTimer(0);
  EXPECT_TRUE(app_TimerRunning());
  plat_Sleep(100);
  app_StopTimer();
  EXPECT_FALSE(app_TimerRunning());
  uint32_t after = app_TickCount;
  // About 20 ticks fit into 100 ms at a 5 ms period; asking for 5 leaves room for a busy machine.
  EXPECT_GE(after - before, 5u);
  plat_Sleep(30);
  EXPECT_EQ(app_TickCount.load(), after);  // stopped means stopped
  app_State.timer_period_ms = 25;
  // An id that no running timer has is refused with an error code.
  EXPECT_EQ(plat_TimeKillEvent(12345), MMSYSERR_INVALPARAM);
}

TEST_F(Window, QuitSetsTheFlagOnlyInTheFramePump) {
  plat_PostQuitMessage(0);
  EXPECT_NE(wnd_PumpMessages(), 0);
  EXPECT_EQ(wnd_QuitFlag.load(), 0);
  // The first quit was used up by wnd_PumpMessages, so the frame pump needs one of its own.
  plat_PostQuitMessage(0);
  wnd_PumpFrame();
  EXPECT_EQ(wnd_QuitFlag.load(), 1);
  wnd_ResetState();
}

TEST_F(Window, AltAndF10NeverOpenTheSystemMenu) {
  int32_t before = plat_SystemMenuCount();
  plat_PostMessage(window, WM_SYSKEYDOWN, VK_MENU, 0x20380001);
  plat_PostMessage(window, WM_SYSKEYUP, VK_MENU, static_cast<intptr_t>(0xC0380001u));
  plat_PostMessage(window, WM_SYSKEYDOWN, VK_F10, 0x00440001);
  plat_PostMessage(window, WM_SYSKEYUP, VK_F10, static_cast<intptr_t>(0xC0440001u));
  wnd_PumpFrame();
  // The key messages did reach the default handling, so an unchanged count shows that the filter
  // stopped the menu command. The direct call below shows that the counter does move.
  EXPECT_EQ(plat_SystemMenuCount(), before);
  // The keyboard-menu command reaching the default handling unfiltered would open it.
  plat_DefWindowProc(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_EQ(plat_SystemMenuCount(), before + 1);
}

TEST_F(Window, SysCommandFilter) {
  struct Case {
    uint32_t command;
    int32_t swallowed;
  } cases[] = {{SC_KEYMENU, 1}, {SC_KEYMENU | 0x5, 1}, {SC_SCREENSAVE, 1}, {SC_MINIMIZE, 0}, {SC_CLOSE, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(wnd_FilterSysCommand(window, WM_SYSCOMMAND, c.command, 0), c.swallowed) << std::hex << c.command;
  }
}

std::vector<intptr_t> routine_log;
void log_routine(intptr_t v) { routine_log.push_back(v); }

TEST_F(Window, PostedRoutinesRunInOrderFromAnyThread) {
  routine_log.clear();
  plat_PostRoutine(window, log_routine, 1);
  std::thread other([&] {
    plat_PostRoutine(window, log_routine, 2);
    plat_PostRoutine(window, nullptr, 99);  // ignored
    plat_PostRoutine(window, log_routine, 3);
  });
  // Joined before the pump, so all the posts are queued by then; 1 was posted before the thread
  // began, which fixes the order.
  other.join();
  wnd_PumpFrame();
  EXPECT_EQ(routine_log, (std::vector<intptr_t>{1, 2, 3}));
}

TEST_F(Window, RoutineMessagesCannotBePostedAsPlainMessages) {
  routine_log.clear();
  // A plain post of WM_USER could make the procedure call any address, so the platform layer
  // refuses it and the routine must not run.
  EXPECT_FALSE(plat_PostMessage(window, WM_USER, reinterpret_cast<uintptr_t>(log_routine), 5));
  wnd_PumpFrame();
  EXPECT_TRUE(routine_log.empty());
}

TEST_F(Window, ExternalEventTravelsToTheWindowThread) {
  std::thread other([] { app_PostExternalEvent(42); });
  other.join();
  wnd_PumpFrame();
  EXPECT_EQ(app_LastExternalEvent(), 42);
}

TEST_F(Window, FullScreenRulesFollowTheCloseFlag) {
  EXPECT_EQ(wnd_MinimiseOnDeactivate(), 1);
  // Windowed, software: deactivation does not minimise.
  plat_SendMessage(window, WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(plat_IsIconic(window));
  // Activates the program again, so inmap_Inactive does not stay set for the tests that follow.
  plat_SendMessage(window, WM_ACTIVATEAPP, 1, 0);
}

// Closing the window during a record: the shutdown hook raises the abort flag, so the
// record's exit routine does not run and the chain ends.
int close_exits = 0;
// Returns 0 so that the record never ends by itself. The command travels through the default
// handling to WM_CLOSE, then WM_DESTROY, and from there to the shutdown hook.
int32_t closing_update() {
  plat_PostMessage(app_State.main_window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return 0;
}
void close_exit() { close_exits++; }
void abort_hook() { state_SetAbort(1); }
void first_tick(intptr_t) { app_TickCount += 1; }
// Used as a record's init: the posted routine adds one tick once the loop pumps, giving the loop
// an update to run without a timer.
void start_ticking() { plat_PostRoutine(app_State.main_window, first_tick, 0); }

TEST(WindowClose, ClosingDuringARecordSkipsItsExit) {
  test_MainWindow();
  test_Pump();
  wnd_ResetState();
  app_State.shutdown_hook = abort_hook;
  close_exits = 0;
  _SCREEN_DESC record = {start_ticking, closing_update, nullptr, close_exit, 0};
  state_RunChain(&record);
  EXPECT_EQ(close_exits, 0);
  EXPECT_EQ(wnd_QuitFlag.load(), 1);
  EXPECT_EQ(app_State.main_window, nullptr);
  EXPECT_EQ(app_State.window_destroyed, 1);
  app_State.shutdown_hook = nullptr;
  wnd_ResetState();
}

// A close, a terminal signal's close or a quit that a pump inside a record's draw meets: the draw goes on with the
// window and the quit flag as they were, and the loop takes the request once the frame is drawn.
enum InDrawEnding { kInDrawClose, kInDrawSignal, kInDrawQuit };
struct InDraw {
  InDrawEnding ending = kInDrawClose;
  int32_t draws = 0;
  bool window_kept = true, quit_clear = true;
};
InDraw g_in_draw;
// Never reports the record done, so only the held request can end the loop.
int32_t go_on() { return 0; }
void pumping_draw() {
  // Only the first draw makes the request; a second draw would raise the count and show that the
  // loop had gone on.
  if (g_in_draw.draws++ == 0) {
    switch (g_in_draw.ending) {
      case kInDrawClose: plat_PostMessage(app_State.main_window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case kInDrawSignal: plat_RaiseCloseRequest(); break;
      case kInDrawQuit: plat_PostQuitMessage(0); break;
    }
  }
  wnd_PumpFrame();  // as the terrain pass pumps in the middle of a frame
  // Looked at right after the pump, while the frame is still being drawn; checks made after the
  // loop could not tell when the window went.
  if (!app_State.main_window || app_State.window_destroyed) g_in_draw.window_kept = false;
  if (wnd_QuitFlag) g_in_draw.quit_clear = false;
}

TEST(WindowClose, ACloseOrQuitMetInsideADrawWaitsUntilTheFrameIsDrawn) {
  for (InDrawEnding ending : {kInDrawClose, kInDrawSignal, kInDrawQuit}) {
    SCOPED_TRACE(ending);
    // Inside the loop because the close endings destroy the window, and the next ending needs a
    // live one.
    test_MainWindow();
    test_Pump();
    wnd_ResetState();
    app_State.shutdown_hook = abort_hook;
    g_in_draw = InDraw{};
    g_in_draw.ending = ending;
    _SCREEN_DESC record = {start_ticking, go_on, pumping_draw, nullptr, 0};
    state_RunChain(&record);
    EXPECT_EQ(g_in_draw.draws, 1) << "the loop ended after that frame";
    EXPECT_TRUE(g_in_draw.window_kept) << "the window went in the middle of the frame";
    EXPECT_TRUE(g_in_draw.quit_clear) << "the quit flag was set in the middle of the frame";
    EXPECT_EQ(wnd_QuitFlag.load(), 1);
    // A quit only sets the flag and leaves the window standing, while both kinds of close destroy
    // it.
    EXPECT_EQ(app_State.window_destroyed, ending == kInDrawQuit ? 0 : 1);
    app_State.shutdown_hook = nullptr;
    app_State.window_destroyed = 0;
    wnd_ResetState();
  }
}

}  // namespace
