// The display manager: modes, the screen view and the frame's lock and present.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// Sizes the window so that its client area is width x height.
void disp_FitWindow(PLAT_HWND window, int32_t width, int32_t height);
// True while the display is in hardware mode.
bool disp_IsHardware();
