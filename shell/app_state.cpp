// The shared records of the program: the state record, the clock words, the screen chain and
// the start-up hooks, defined here so that every layer links them without the program.
#include "shell/app_state.h"

#include <cstring>

#include "shell/app_hooks.h"
#include "shell/clock.h"
#include "shell/screen_chain.h"

_APP_STATE app_State;
std::atomic<uint32_t> app_TickCount{0};
std::atomic<uint64_t> app_RealTimeClock{0};
int32_t state_SingleFrame = 0;
_APP_HOOKS app_Hooks;

namespace {

// The ticks per timer event; kept across runs, set back to 1 by the menus and a flight's end.
std::atomic<int32_t> time_compression{1};

// The screen chain; cleared when the state loop starts.
_SCREEN_CHAIN chain;

const char kDefaultTitle[] = "Quillmark's Aircore Application";

}  // namespace

const _SCREEN_CHAIN& state_Chain = chain;
const std::atomic<int32_t>& frame_TimeCompression = time_compression;
void app_SetTimeCompression(int32_t factor) { time_compression = factor; }

void state_ClearChain() { chain = _SCREEN_CHAIN{}; }
void state_SetNext(const _SCREEN_DESC* next) { chain.next = next; }
void state_SetReturnTo(const _SCREEN_DESC* record) { chain.return_to = record; }
void state_SetGameMode(const _SCREEN_DESC* mode) { chain.game_mode = mode; }
void state_SetPrevious(const _SCREEN_DESC* record) { chain.previous = record; }
void state_SetStop(int32_t stop) { chain.stop = stop; }
void state_SetRedraw(int32_t redraw) { chain.redraw = redraw; }
void state_SetAbort(int32_t abort) { chain.abort = abort; }
void state_SetLaunchResult(int32_t result) { chain.launch_result = result; }
void state_GoBack() { chain.next = chain.return_to; }
void state_StopChain() {
  chain.next = nullptr;
  chain.stop = 1;
}

void app_ClearState() {
  app_State.title = nullptr;
  app_State.version = nullptr;
  app_State.timer_period_ms = 0;
  app_State.spare0 = 0;
  app_State.pool_main_size = app_State.pool_temp_size = app_State.pool_sys_size = 0;
  app_State.main_window = nullptr;
  app_State.instance = nullptr;
  app_State.focus = 0;
  app_State.capture_wanted = app_State.capture_held = 0;
  app_State.window_rect = {0, 0, 0, 0};
  app_State.cpu_class = app_State.has_fpu = app_State.has_mmx = 0;
  std::memset(app_State.spare1, 0, sizeof(app_State.spare1));
  app_State.keep_clock_running = 0;
  app_State.dump_enabled = 0;
  app_State.dump_file = nullptr;
  app_State.dump_stack_depth = 0;
  app_State.window_destroyed = 0;
  app_State.shutdown_hook = nullptr;
  app_State.crash_hook = nullptr;
}

const char* app_Title() { return app_State.title ? app_State.title : kDefaultTitle; }
