// The main window procedure, the three message pumps and the per-tick input hooks.
#include "app/wnd.h"

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "app/loading.h"
#include "cockpit/input/inmap.h"
#include "graphics/dd.h"
#include "graphics/disp.h"
#include "graphics/hw3d.h"
#include "session/session.h"
#include "shell/ejoy.h"
#include "shell/ekey.h"
#include "shell/emouse.h"
#include "shell/settings.h"
#include "shell/winput.h"
#include "sound/snd.h"

// Window messages become input and application state here: the pumps take them off the queue and
// dispatch them, and wnd_MainProc passes each kind to the module that handles it. The pumps also
// keep sound or input devices going, so a loop that stops pumping stalls those too. The procedure
// and the pumps share g_wnd, whose drawing count lets a close or a quit met by wnd_PumpFrame wait
// for the outermost wnd_EndFrameDraw. wnd_QuitFlag stays set until wnd_ResetState clears it.
std::atomic<int32_t> wnd_QuitFlag{0};

namespace {

// Window-module words: set at start, changed by the messages named beside them.
struct WindowWords {
  int32_t pump_count = 0;              // messages dispatched by the last frame pump
  int32_t minimise_on_deactivate = 1;  // cleared by WM_CLOSE
  int32_t drawing = 0;                 // frames being drawn (nested draws count)
  bool close_held = false;             // a WM_CLOSE that came while a frame was drawn
  bool quit_held = false;              // a WM_QUIT that came while a frame was drawn
};
WindowWords g_wnd;

bool full_screen_or_hardware() { return !dd_IsWindowed() || hw3d_Active; }

// Input is reset in both directions, so events gathered before the switch do not carry over it.
// The size commands go straight to the default handling, which bypasses wnd_FilterSysCommand.
void on_activate_app(PLAT_HWND window, bool active) {
  if (active) {
    if (full_screen_or_hardware()) plat_DefWindowProc(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    wnd_BeginStateInput();
    inmap_EventsReset();
    inmap_Inactive = 0;
    emouse_ClipToDesktop();
  } else {
    if (full_screen_or_hardware() && g_wnd.minimise_on_deactivate) {
      plat_DefWindowProc(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
    inmap_EventsReset();
    inmap_Inactive = 1;
    emouse_ClipToDesktop();
  }
}

// Non-client messages carry a hit-test code in wParam where client ones carry the button state, so
// the held buttons are tracked in a mask. Left down then right down gives 2 | 4 = 6, and left up
// leaves 4.
void on_nc_button(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  emouse_OnButtonMessage(message, wParam, lParam);
  switch (message) {
    case WM_NCLBUTTONDOWN: emouse_NcButtonMask |= 2; break;
    case WM_NCLBUTTONUP: emouse_NcButtonMask &= ~2u; break;
    case WM_NCRBUTTONDOWN: emouse_NcButtonMask |= 4; break;
    case WM_NCRBUTTONUP: emouse_NcButtonMask &= ~4u; break;
    default: break;
  }
  winput_OnMouseMessage(emouse_NcButtonMask, lParam, message, 0);
}

}  // namespace

// Also forgets a held close or quit and sets the draw count to 0, so it must not be called between
// wnd_BeginFrameDraw and its end.
void wnd_ResetState() {
  wnd_QuitFlag = 0;
  g_wnd = WindowWords{};
}

int32_t wnd_LastPumpCount() { return g_wnd.pump_count; }
int32_t wnd_MinimiseOnDeactivate() { return g_wnd.minimise_on_deactivate; }

intptr_t wnd_MainProc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CREATE: disp_FitWindow(window, 640, 480); return 0;
    case WM_DESTROY:
      // Runs while app_State.main_window still holds the handle; the handle is cleared last, and
      // wnd_EndFrameDraw tests it before posting.
      app_WindowDestroyed();
      wnd_QuitFlag = 1;
      plat_PostQuitMessage(0);
      app_State.main_window = nullptr;
      return 0;
    case WM_MOVE: app_MoveLoadingWindow(); return 0;
    case WM_ACTIVATE:
      // Only the low word is the activation state; the high word tells whether the window is
      // minimised and must be masked off.
      if (hw3d_Active) hw3d_Control((wParam & 0xFFFF) == WA_INACTIVE ? 6 : 5);
      return 0;
    case WM_SETFOCUS:
      app_State.focus = 1;
      // Losing the capture clears capture_held under WM_CAPTURECHANGED, so a capture that is still
      // wanted is taken again here when the focus returns.
      if (app_State.capture_wanted && !app_State.capture_held) winput_SetCapture();
      return 0;
    case WM_KILLFOCUS:
      // The release of a key held now will go to another window, so without this the key would
      // stay down in the table.
      winput_ClearKeyTable();
      app_State.focus = 0;
      return 0;
    case WM_PAINT: return 0;
    case WM_CLOSE:
      if (g_wnd.drawing) {
        g_wnd.close_held = true;
        return 0;
      }
      // Cleared before the destruction, so a deactivation that arrives while the window is going
      // does not minimise it.
      g_wnd.minimise_on_deactivate = 0;
      plat_DestroyWindow(window);
      return 0;
    case WM_ACTIVATEAPP: on_activate_app(window, wParam != 0); return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
      on_nc_button(message, wParam, lParam);
      return plat_DefWindowProc(window, message, wParam, lParam);
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP: emouse_OnButtonMessage(message, wParam, lParam); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      ekey_OnKeyDown(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
      winput_OnKeyDown(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
      // System keys need the default handling as well, which is what makes Alt combinations work;
      // the menu command it derives from Alt or F10 comes back as WM_SYSCOMMAND and is filtered
      // there.
      if (message == WM_SYSKEYDOWN) return plat_DefWindowProc(window, message, wParam, lParam);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      ekey_OnKeyUp(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
      winput_OnKeyUp(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
      if (message == WM_SYSKEYUP) return plat_DefWindowProc(window, message, wParam, lParam);
      return 0;
    case WM_CHAR:
      ekey_OnChar(static_cast<uint32_t>(wParam));
      winput_OnChar(static_cast<uint32_t>(wParam));
      return 0;
    case WM_SYSCOMMAND:
      if (wnd_FilterSysCommand(window, message, wParam, lParam)) return 0;
      return plat_DefWindowProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      emouse_OnButtonMessage(message, wParam, lParam);
      winput_OnMouseMessage(static_cast<uint32_t>(wParam), lParam, message, 1);
      return 0;
    case WM_CAPTURECHANGED: app_State.capture_held = 0; return 0;
    case MM_WOM_DONE: snd_OnWaveBufferDone(); return 0;
    // wParam is the routine's address and lParam its one argument, so posted routines run on the
    // thread that pumps, in queue order with the other messages.
    case WM_USER:
      // Only the program's own queue of posted routines makes this message.
      if (wParam) reinterpret_cast<PLAT_ROUTINE>(wParam)(lParam);
      return 0;
    default: return plat_DefWindowProc(window, message, wParam, lParam);
  }
}

// Returns 1 for a command to swallow. The system uses the low four bits of the command itself, so
// they are masked off before the comparison: SC_KEYMENU | 5 still counts as SC_KEYMENU.
int32_t wnd_FilterSysCommand(PLAT_HWND, uint32_t, uintptr_t command, intptr_t) {
  uint32_t c = static_cast<uint32_t>(command) & 0xFFF0;
  return (c == SC_KEYMENU || c == SC_SCREENSAVE) ? 1 : 0;
}

// Once the quit flag is set the queue is left alone and the count keeps its last value, but sound
// and input devices are still served.
void wnd_PumpFrame() {
  if (!wnd_QuitFlag) {
    int32_t count = 0;
    PLAT_MSG msg;
    while (plat_PeekMessage(&msg, 0, 0, true)) {
      count++;
      if (msg.message == WM_QUIT) {
        if (g_wnd.drawing)
          g_wnd.quit_held = true;
        else
          wnd_QuitFlag = 1;
        // What was queued behind the quit stays there for a later pump.
        break;
      }
      plat_TranslateMessage(&msg);
      plat_DispatchMessage(&msg);
    }
    g_wnd.pump_count = count;
  }
  snd_CdAudioPump();
  snd_PumpWaveStream();
  emouse_Poll();
  ejoy_Update();
}

void wnd_BeginFrameDraw() { ++g_wnd.drawing; }

// Only the outermost end hands anything on: after two begins, the first end leaves the count at 1
// and returns. An end without a begin leaves the count at 0.
void wnd_EndFrameDraw() {
  if (g_wnd.drawing > 0) --g_wnd.drawing;
  if (g_wnd.drawing) return;
  // The close goes back into the queue, behind what came with it, for the pump between frames.
  if (g_wnd.close_held && app_State.main_window) plat_PostMessage(app_State.main_window, WM_CLOSE, 0, 0);
  // A quit needs no window to handle it, so it becomes the flag directly instead of going back
  // into the queue.
  if (g_wnd.quit_held) wnd_QuitFlag = 1;
  g_wnd.close_held = g_wnd.quit_held = false;
}

uint32_t wnd_WakeCount() { return plat_MessageWakeCount(); }

void wnd_WaitForMessageOrTick(uint32_t wakes) {
  if (!app_TimerRunning()) return;
  // A period of zero or less falls back to 25 ms, so the wait stays bounded.
  const int32_t period = app_State.timer_period_ms > 0 ? app_State.timer_period_ms : 25;
  plat_WaitMessageSince(wakes, period);
}

// Returns 1 on WM_QUIT, at once and without setting wnd_QuitFlag. The message is already off the
// queue, so the caller has to act on the result or the quit is lost.
int32_t wnd_PumpMessages() {
  PLAT_MSG msg;
  while (plat_PeekMessage(&msg, 0, 0, true)) {
    if (msg.message == WM_QUIT) return 1;
    plat_TranslateMessage(&msg);
    plat_DispatchMessage(&msg);
  }
  snd_CdAudioPump();
  snd_PumpWaveStream();
  snd_MidiWatchdog();
  return 0;
}

// Asks the queue for the mouse range only, leaving keys and posted routines for the next full
// pump. Nothing is translated, since only key messages need that.
void wnd_PumpMouseMessages() {
  PLAT_MSG msg;
  int32_t count = 0;
  while (!wnd_QuitFlag && plat_PeekMessage(&msg, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, true)) {
    count++;
    if (msg.message == WM_QUIT) {
      wnd_QuitFlag = 1;
      break;
    }
    plat_DispatchMessage(&msg);
  }
  g_wnd.pump_count = count;
}

void wnd_BeginStateInput() {
  ekey_Reset();
  emouse_Reset();
  ejoy_Reset();
}

void wnd_EndTickInput() {
  ekey_EndFrame();
  emouse_EndFrame();
  ejoy_EndFrame();
}

void wnd_SetKeepClockRunning(int32_t flag) { app_State.keep_clock_running = flag; }

void wnd_UpdateServerTitle() {
  if (!session_IsLocal) return;
  // Passes on frame numbers that are multiples of 32 (0, 32, 64), which keeps the title from being
  // rewritten every frame.
  if ((session_ServerFrameNumber() & 0x1F) != 0) return;
  if (disp_IsHardware()) return;
  PLAT_HWND window = app_State.main_window;
  if (!window) return;
  if (plat_IsIconic(window)) {
    // A longer text is cut to fit; snprintf ends it with a null either way.
    char text[160];
    std::snprintf(text, sizeof(text), "%ld/%ld %s", static_cast<long>(session_PlayersConnected()),
                  static_cast<long>(session_PlayersConnectedMost()), settings_Current.game_name);
    plat_SetWindowText(window, text);
  } else if (dd_IsWindowed()) {
    plat_SetWindowText(window, app_Title());
  }
}
