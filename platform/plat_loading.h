// The loading window's face: its caption, progress bar and percentage painted into a layer window.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// Paints a light grey window with the bar filled to percent (0-100). Without a display
// the caption and the percentage text go to standard error instead.
void plat_PaintProgress(PLAT_HWND window, const char* caption, int32_t percent, const char* percent_text);
