// The main window class and window, the game clock's timer and the external-event post.
#include "app/app.h"
#include "app/wnd.h"
#include "graphics/frame.h"
#include "platform/plat_instance.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"

namespace {

// Timer words: set by app_StartTimer, cleared by app_StopTimer.
struct ClockState {
  std::atomic<uint64_t> real_time_step{0};
  uint32_t timer_id = 0;
  uint32_t resolution_ms = 0;
  bool running = false;
  uintptr_t user = APP_CLOCK_TIMER_USER;
};
ClockState g_clock;

// Start-up words of the window: the show mode from the program's start.
int32_t g_show_mode = SW_SHOWDEFAULT;
// The external-event code stored by the posted callback.
int32_t g_external_event = 0;

void app_PostExternalEventCallback(intptr_t code) {
  g_external_event = static_cast<int32_t>(code);
  frame_ExternalEventCode = g_external_event;
  frame_PostExternalEvent();
}

}  // namespace

void app_SetShowMode(int32_t show_mode) { g_show_mode = show_mode; }

int32_t app_RegisterMainClass() {
  if (!plat_Init()) return -1;
  if (plat_FindWindow("AIRCORECLASS")) return 0;
  // Registering twice in one process (a test that starts the window again) is fine.
  plat_RegisterClass("AIRCORECLASS", wnd_MainProc);
  return 0;
}

int32_t app_CreateGameWindow() {
  int32_t desk_w = 0, desk_h = 0;
  plat_GetDesktopMode(&desk_w, &desk_h, nullptr);
  PLAT_HWND window = plat_CreateWindow("AIRCORECLASS", app_Title(), desk_w / 2 - 320, desk_h / 2 - 240, 640, 480);
  if (!window) return -1;
  app_State.main_window = window;
  app_State.window_rect = plat_GetWindowRect(window);
  plat_SetCloseTarget(window);
  plat_InstanceSetRaiseTarget(window);
  plat_ShowWindow(window, g_show_mode == SW_SHOWDEFAULT ? SW_SHOWNORMAL : g_show_mode);
  return 0;
}

uint64_t app_RealTimeStep() { return g_clock.real_time_step.load(); }

void app_StartTimer(int32_t) {
  uint32_t min_period = 0, max_period = 0;
  plat_TimeGetDevCaps(&min_period, &max_period);
  uint32_t resolution = min_period < 1 ? 1 : min_period;
  if (resolution > max_period) resolution = max_period;
  g_clock.resolution_ms = resolution;
  plat_TimeBeginPeriod(resolution);
  uint32_t period = app_State.timer_period_ms > 0 ? static_cast<uint32_t>(app_State.timer_period_ms) : 25;
  // 120 units a second: q = period x 0x78000000 / 1000 (truncated to 32 bits), whole
  // part q >> 24 and fraction word q << 8.
  uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(period) * 0x78000000ull) / 1000u);
  uint64_t step = (static_cast<uint64_t>(q >> 24) << 32) | static_cast<uint32_t>(q << 8);
  g_clock.real_time_step.store(step);
  app_RealTimeClock.store(0);
  g_clock.timer_id = plat_TimeSetEvent(period, app_TimerTick, g_clock.user);
  g_clock.running = true;
}

void app_TimerTick(uint32_t, uintptr_t) {
  if (app_State.focus.load() || app_State.keep_clock_running.load()) {
    app_TickCount.fetch_add(static_cast<uint32_t>(frame_TimeCompression.load()));
    app_RealTimeClock.fetch_add(g_clock.real_time_step.load());
    // A state loop waiting for this tick goes on at once.
    plat_WakeMessageWait();
  }
}

bool app_TimerRunning() { return g_clock.running; }

void app_StopTimer() {
  if (!g_clock.running) return;
  plat_TimeEndPeriod(g_clock.resolution_ms);
  uint32_t result = plat_TimeKillEvent(g_clock.timer_id);
  for (int32_t retry = 0; retry < 5000 && result != TIMERR_NOERROR && result != MMSYSERR_INVALPARAM; ++retry) {
    result = plat_TimeKillEvent(g_clock.timer_id);
  }
  g_clock.timer_id = 0;
  g_clock.running = false;
}

void app_WindowDestroyed() {
  app_StopTimer();
  if (app_State.shutdown_hook) app_State.shutdown_hook();
  app_State.window_destroyed = 1;
}

void app_PostExternalEvent(int32_t code) {
  plat_PostRoutine(app_State.main_window, app_PostExternalEventCallback, code);
}

int32_t app_LastExternalEvent() { return g_external_event; }
