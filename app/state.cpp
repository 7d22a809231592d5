// The state loop: runs the chain of screen records, updating once per game-clock tick.
#include "app/state.h"

#include "app/app.h"
#include "app/wnd.h"

namespace {

// Loop variables of the running record: set when its tick loop starts.
struct TickLoop {
  uint32_t reached = 0;  // the tick count reached by updates
  int32_t done = 0;      // the last update's result
  int32_t batch = 0;     // updates in the current batch
};
TickLoop g_loop;

// Leaves the running record and the chain at once (the main window is gone).
bool aborted() {
  if (!state_Chain.abort) return false;
  state_StopChain();
  return true;
}

// Unsigned distance test: true while the updates are behind the game clock.
bool behind_clock() { return static_cast<int32_t>(app_TickCount.load() - g_loop.reached) > 0; }

// A close or quit that the frame's own pumps meet waits until the frame is drawn.
void draw(const _SCREEN_DESC* record) {
  if (!record->draw) return;
  wnd_BeginFrameDraw();
  record->draw();
  wnd_EndFrameDraw();
}

}  // namespace

void (*state_EnterWatch)(const _SCREEN_DESC* record) = nullptr;

void state_RunChain(const _SCREEN_DESC* first) {
  if (!first) return;
  state_ClearChain();
  const _SCREEN_DESC* record = first;
  while (!state_Chain.stop && record && !wnd_QuitFlag) {
    state_SetRedraw(0);
    wnd_BeginStateInput();
    if (state_EnterWatch) state_EnterWatch(record);
    if (record->init) record->init();
    if (record->mode == 0)
      state_RunFixedTicks(record);
    else
      state_RunFreeTicks(record);
    if (record->exit && !state_Chain.abort) record->exit();
    state_SetPrevious(record);
    record = state_Chain.next;
  }
}

void state_RunFixedTicks(const _SCREEN_DESC* record) {
  if (!record->update) return;
  g_loop.done = 0;
  g_loop.reached = app_TickCount.load();
  bool updated = false;
  for (;;) {
    if (aborted()) return;
    if (!behind_clock()) {
      wnd_PumpFrame();
      if (wnd_QuitFlag) return;
      // Nothing to update until the next tick: sleep until it or a message comes.
      const uint32_t wakes = wnd_WakeCount();
      if (!behind_clock() && !state_Chain.abort) wnd_WaitForMessageOrTick(wakes);
    } else {
      g_loop.batch = 0;
      do {
        wnd_PumpFrame();
        if (wnd_QuitFlag) return;
        g_loop.done = record->update();
        g_loop.reached += 1;
        updated = true;
        g_loop.batch += 1;
        wnd_EndTickInput();
        if (g_loop.batch > 20 * frame_TimeCompression.load() || state_SingleFrame) {
          g_loop.reached = app_TickCount.load();
        }
        if (aborted()) return;
      } while (behind_clock());
    }
    if (g_loop.done) return;
    if (updated) {
      draw(record);
      updated = false;
    }
  }
}

void state_RunFreeTicks(const _SCREEN_DESC* record) {
  if (!record->update) return;
  for (;;) {
    wnd_PumpFrame();
    if (wnd_QuitFlag) return;
    if (aborted()) return;
    int32_t done = record->update();
    wnd_EndTickInput();
    if (done) return;
    if (state_Chain.redraw) {
      draw(record);
      state_SetRedraw(0);
    }
  }
}
