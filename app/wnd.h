// The main window's procedure, the message pumps and the per-tick input hooks.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/plat_window.h"

// Set when a pump meets WM_QUIT or the main window is destroyed; ends every loop.
extern std::atomic<int32_t> wnd_QuitFlag;

intptr_t wnd_MainProc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void wnd_PumpFrame();
// Around the drawing of a frame (the state loop's draw): a pump inside it still takes input, timers and posted
// routines, but a close (the window's, the system's or a terminal signal's) and a quit are held, and handed on
// when the frame is done, so that nothing a frame draws into goes in the middle of it. Calls may nest.
void wnd_BeginFrameDraw();
void wnd_EndFrameDraw();
// The count to hand to wnd_WaitForMessageOrTick, read before testing whether to wait.
uint32_t wnd_WakeCount();
// While the game clock's timer runs: sleeps until a message is queued or the timer's next
// tick (at most one timer period), unless a tick has come since wakes was read. Without the
// timer (a hand-driven clock) nothing would tick, and it returns at once.
void wnd_WaitForMessageOrTick(uint32_t wakes);
int32_t wnd_PumpMessages();
void wnd_PumpMouseMessages();
void wnd_BeginStateInput();
void wnd_EndTickInput();
int32_t wnd_FilterSysCommand(PLAT_HWND window, uint32_t message, uintptr_t command, intptr_t lParam);
void wnd_SetKeepClockRunning(int32_t flag);
void wnd_UpdateServerTitle();

// The count of messages dispatched by the last frame pump.
int32_t wnd_LastPumpCount();
// 1 from start until WM_CLOSE: full-screen and hardware modes minimise on deactivation.
int32_t wnd_MinimiseOnDeactivate();
// Start-up state of the window module (tests and a restarted loop).
void wnd_ResetState();
