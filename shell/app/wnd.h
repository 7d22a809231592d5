// The main window's procedure, the message pumps and the per-tick input hooks.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/plat_window.h"

// Set when a pump meets WM_QUIT or the main window is destroyed; ends every loop.
extern std::atomic<int32_t> wnd_QuitFlag;

intptr_t wnd_MainProc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void wnd_PumpFrame();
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
