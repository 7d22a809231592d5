// The program's state record, the main window and the game clock.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/plat_window.h"

// The state of the running program, zeroed by app_Run. Fields are owned by the
// start-up, window and crash-dump modules as their comments say.
struct _APP_STATE {
  const char* title;        // start-up: the application title
  const char* version;      // start-up: the version text
  int32_t timer_period_ms;  // window: 25
  int32_t spare0;
  int32_t pool_main_size;      // start-up: MEMMGR
  int32_t pool_temp_size;      // start-up: TEMPMEM
  int32_t pool_sys_size;       // start-up: SYSMEM
  PLAT_HWND main_window;       // window
  void* instance;              // window
  std::atomic<int32_t> focus;  // window: 1 while the main window has the keyboard focus (read by the timer)
  int32_t capture_wanted;      // window
  int32_t capture_held;        // window
  PLAT_RECT window_rect;       // window: after creation
  int32_t cpu_class;           // start-up
  int32_t has_fpu;             // start-up
  int32_t has_mmx;             // start-up
  int32_t spare1[4];
  std::atomic<int32_t> keep_clock_running;  // window: the clock runs without the focus (read by the timer)
  int32_t dump_enabled;                     // crash dumps
  const char* dump_file;                    // crash dumps: null = "_SYSDUMP.TXT"
  int32_t dump_stack_depth;                 // crash dumps
  int32_t window_destroyed;                 // window
  void (*shutdown_hook)();                  // start-up: run when the main window is destroyed
  void (*crash_hook)();                     // crash dumps
};
extern _APP_STATE app_State;
// Clears every field (app_Run does it first).
void app_ClearState();

// The game clock: written only by the timer callback; every module reads it as "now".
extern std::atomic<uint32_t> app_TickCount;
// The real-time clock, 32.32 fixed point, 120 units a second whatever the compression.
extern std::atomic<uint64_t> app_RealTimeClock;
// The ticks added per timer event (1, 6 or 12).
extern std::atomic<int32_t> frame_TimeCompression;
// The real-time step per timer event (32.32), set by app_StartTimer.
uint64_t app_RealTimeStep();

int32_t app_RegisterMainClass();
int32_t app_CreateGameWindow();
// The show mode given to the program at start (SW_SHOWDEFAULT unless set).
void app_SetShowMode(int32_t show_mode);
// The application title used for the window and every message box.
const char* app_Title();

void app_StartTimer(int32_t ignored);
void app_StopTimer();
void app_TimerTick(uint32_t timer_id, uintptr_t user);
bool app_TimerRunning();
void app_WindowDestroyed();
void app_PostExternalEvent(int32_t code);
// The last external-event code stored by the window thread.
int32_t app_LastExternalEvent();
