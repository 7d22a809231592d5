// Mouse device: button records per tick, the polled position, the system cursor and its clip.
#include "shell/emouse.h"

#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "shell/app_state.h"

// Keeps the mouse buttons, position and cursor visibility in globals that the rest of the program
// reads. A button message changes the held flag and sets a mark that lasts until emouse_EndFrame,
// so a click that starts and ends within one tick leaves both marks set and the button not held.
// The position is written by polling and by move messages alike, and the later one wins.
_EMOUSE_BUTTONS emouse_Current;
_EMOUSE_BUTTONS emouse_Pressed;
_EMOUSE_BUTTONS emouse_Released;
int32_t emouse_X = 0;
int32_t emouse_Y = 0;
int32_t emouse_CursorShown = 0;
uint32_t emouse_NcButtonMask = 0;

namespace {

// Bounds the calls after the first, so a display count that never reaches its goal cannot hang the
// loops below.
constexpr int32_t kMoreTries = 1000;

// The member pointer picks the same button in both records, so one function serves all three.
void press(int32_t _EMOUSE_BUTTONS::*button) {
  emouse_Current.*button = 1;
  emouse_Pressed.*button = 1;
}

void release(int32_t _EMOUSE_BUTTONS::*button) {
  emouse_Current.*button = 0;
  emouse_Released.*button = 1;
}

}  // namespace

void emouse_Init() { emouse_Reset(); }

// The cursor flag and the frame button mask are not part of the reset and keep their values.
void emouse_Reset() {
  emouse_Current = {};
  emouse_Pressed = {};
  emouse_Released = {};
  emouse_X = emouse_Y = 0;
}

void emouse_EndFrame() {
  emouse_Pressed = {};
  emouse_Released = {};
}

void emouse_Poll() {
  int32_t x = 0, y = 0;
  plat_GetCursorPos(&x, &y);
  // Without a main window the position stays in screen coordinates.
  if (app_State.main_window) plat_ScreenToClient(app_State.main_window, &x, &y);
  emouse_X = x;
  emouse_Y = y;
}

void emouse_OnButtonMessage(uint32_t message, uintptr_t, intptr_t lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    // Frame and client messages share a case, so a press inside the window that is released on its
    // frame still ends the hold.
    case WM_NCLBUTTONDOWN: press(&_EMOUSE_BUTTONS::left); break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: release(&_EMOUSE_BUTTONS::left); break;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN: press(&_EMOUSE_BUTTONS::right); break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: release(&_EMOUSE_BUTTONS::right); break;
    case WM_MBUTTONDOWN:
    case WM_NCMBUTTONDOWN: press(&_EMOUSE_BUTTONS::middle); break;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP: release(&_EMOUSE_BUTTONS::middle); break;
    case WM_MOUSEMOVE:
      // The halves are read as signed, since a position left of or above the client area is
      // negative: -3 must not turn into 65533.
      emouse_X = plat_LoWordSigned(lParam);
      emouse_Y = plat_HiWordSigned(lParam);
      break;
    default: break;
  }
}

void emouse_ClipToDesktop() {
  PLAT_RECT desktop = plat_GetDesktopRect();
  plat_ClipCursor(&desktop);
}

void emouse_ClipToWindow() {
  PLAT_HWND window = app_State.main_window;
  // With no main window the clip in force stays as it is.
  if (!window) return;
  PLAT_RECT w = plat_GetWindowRect(window);
  PLAT_RECT c = plat_GetClientRect(window);
  int32_t client_w = c.right - c.left;
  int32_t client_h = c.bottom - c.top;
  PLAT_RECT clip{w.left, w.bottom - client_h, w.left + client_w, w.top + client_h};
  plat_ClipCursor(&clip);
}

PLAT_HCURSOR emouse_LoadCursor(int32_t id) {
  if (id == 0) return nullptr;
  if (id == 1) return plat_LoadSystemCursor(PLAT_CURSOR_ARROW);
  if (id == 2) return plat_LoadSystemCursor(PLAT_CURSOR_WAIT);
  return nullptr;  // the program's cursors are known by name only
}

PLAT_HCURSOR emouse_LoadCursor(const char* name) { return plat_LoadCursorResource(name); }

void emouse_SetCursor(PLAT_HCURSOR cursor) { plat_SetCursor(cursor); }

void emouse_SelectCursor(int32_t id) { emouse_SetCursor(emouse_LoadCursor(id)); }

void emouse_SelectCursor(const char* name) { emouse_SetCursor(emouse_LoadCursor(name)); }

void emouse_ShowCursor() {
  int32_t count = plat_ShowCursor(true);
  // The platform counts shows and hides, and the cursor is visible from 0 up. From -3 the first
  // call gives -2 and the loop goes on to -1 and 0.
  for (int32_t i = 0; count < 0 && i < kMoreTries; ++i) {
    int32_t next = plat_ShowCursor(true);
    if (next <= count) break;  // the count no longer rises
    count = next;
  }
  // If the count stays below 0, the flag keeps its earlier value.
  if (count >= 0) emouse_CursorShown = 1;
}

void emouse_HideCursor() {
  int32_t count = plat_ShowCursor(false);
  // Stops at the first negative count: from 2 the calls give 1, 0 and -1.
  for (int32_t i = 0; count >= 0 && i < kMoreTries; ++i) count = plat_ShowCursor(false);
  emouse_CursorShown = 0;
}
