// The menu tick and the screen pattern: the hooks, one menu tick, the shared update and draw slots, and
// the button table dump.
#include <cstring>
#include <vector>

#include "frontend/clk.h"
#include "frontend/mnu_engine.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "platform/plat_win.h"
#include "shell/app_hooks.h"
#include "shell/file.h"
#include "shell/winput.h"

// Runs one menu tick and, separately, one menu draw. While a transition runs, its own tick and
// frame replace the normal ones. Otherwise the tick handles keys first, then the accept and cancel
// flags, animation, scroll areas, text entries and the cursor, and ends with the screen's update
// hook, whose result it returns. Screens plug in through one set of hooks, and setting a hook
// replaces the one before it.
int32_t mnu_ScreenDone = 0;
int32_t mnu_AcceptFlag = 0;
int32_t mnu_CancelFlag = 0;
int32_t mnu_Typing = 0;

namespace {

constexpr uint32_t kF5 = 0x74;

struct Hooks {
  MNU_UPDATE_HOOK update = nullptr;
  MNU_HOOK after_draw = nullptr;
  MNU_ACCEPT_HOOK accept = nullptr;
  MNU_ACCEPT_HOOK cancel = nullptr;
};
Hooks g_hooks;

// The cast to unsigned makes the shifts well defined for negative values: -2 is written as FE FF
// FF FF.
void put32(std::vector<uint8_t>* out, int32_t value) {
  for (int32_t i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}
void put_name(std::vector<uint8_t>* out, const char* name) { out->insert(out->end(), name, name + MNU_NAME); }

// One button in the dump's fixed layout: names as their 64 bytes, words little-endian, pointers as 0.
void dump_button(std::vector<uint8_t>* out, const _MNU_BUTTON& b) {
  put_name(out, b.name);
  put_name(out, b.window_name);
  put_name(out, b.image_name);
  for (int32_t v : {b.hot_key, b.frame, b.width, b.height, b.frame_bytes, b.group, b.x, b.y, b.countdown})
    put32(out, v);
  put_name(out, b.sound_event);
  put_name(out, b.label_id);
  put_name(out, b.label_font);
  // Six zero words hold the place of the pointers, so the dump does not vary with addresses. With
  // 64-byte names a record takes 468 bytes: six names and 21 words.
  for (int32_t i = 0; i < 6; ++i) put32(out, 0);
  for (int32_t v : {b.state, b.previous_state, b.after_press_state, b.flags, b.first_delay, b.repeat_delay})
    put32(out, v);
}

}  // namespace

void mnu_UpdateHookSet(MNU_UPDATE_HOOK routine) { g_hooks.update = routine; }
void mnu_AfterDrawHookSet(MNU_HOOK routine) { g_hooks.after_draw = routine; }
void mnu_AcceptHookSet(MNU_ACCEPT_HOOK routine) { g_hooks.accept = routine; }
void mnu_CancelHookSet(MNU_ACCEPT_HOOK routine) { g_hooks.cancel = routine; }
int32_t mnu_RunUpdateHook() { return g_hooks.update ? g_hooks.update() : 0; }
void mnu_RunAfterDrawHook() {
  if (g_hooks.after_draw) g_hooks.after_draw();
}

void mnu_AcceptCancelRun() {
  // While typing, the flags are left set rather than cleared, so they are acted on once typing
  // ends.
  if (mnu_Typing) return;
  if (mnu_CancelFlag && g_hooks.cancel) g_hooks.cancel(0);
  if (mnu_AcceptFlag && g_hooks.accept) g_hooks.accept(0);
  // Cleared after both hooks, so a flag raised inside a hook does not last to the next tick.
  mnu_CancelFlag = 0;
  mnu_AcceptFlag = 0;
}

void mnu_ButtonDump(_MNU_CONTEXT* c) {
  if (!c) return;
  std::vector<uint8_t> out;
  const char kHead[] = "[BUTTONS]";
  // Nine characters, leaving out the terminating zero.
  out.insert(out.end(), kHead, kHead + 9);
  for (int32_t i = 0; i < c->button_count; ++i) dump_button(&out, c->buttons[i]);
  file_SaveFile("mnudump.bin", out.data(), static_cast<int32_t>(out.size()));
}

int32_t mnu_Update(_MNU_CONTEXT* c) {
  // The dump runs while the extended cursor-up key and F5 are both held.
  if (winput_Keys.down[128 + (VK_UP & 0x7F)] && winput_Keys.down[kF5]) mnu_ButtonDump(c);
  if (mnu_Transition.running && mnu_Transition.tick) return mnu_Transition.tick();
  mnu_KeyboardButtons(c);
  mnu_AcceptCancelRun();
  mnu_ImageAreasAnimate(c, 1);
  mnu_ScrollsUpdate(c);
  mnu_TextEntriesUpdate(c);
  mnu_CreditsTick(c);
  mnu_CursorTick();
  clk_RepeatTick(&clk_Panel);
  return mnu_RunUpdateHook();
}

int32_t mnu_ScreenUpdate() {
  if (app_Hooks.pump_frame) app_Hooks.pump_frame();
  // Read after the pump, so a screen finished during the pump gets no further menu tick.
  if (mnu_ScreenDone) return 1;
  mnu_Update(mnu_Context);
  return 0;
}

void mnu_ScreenDraw(void (*redraw)()) {
  if (mnu_Transition.running) {
    mnu_TransitionStep();
    return;
  }
  disp_Lock();
  draw_SetCurrentView(&disp_ScreenView);
  if (disp_ScreenView.pixels && redraw) redraw();
  // The screen is unlocked before the flip, and the flip happens even when there was nothing to
  // draw on.
  disp_Unlock();
  disp_Flip();
}
