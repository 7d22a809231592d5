// The program's state record shared by every layer: the main window, pool sizes, crash-dump words.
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
// The application title used for the window and every message box.
const char* app_Title();
