// Message boxes: a caption, a text, an icon and OK or OK/Cancel buttons.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// Shows a box (MB_* style) and answers the button chosen (IDOK, IDCANCEL, ...).
// Without a display, or while answers are scripted, the caption and text go to
// standard error and the box answers its default (or the scripted) button.
int32_t plat_MessageBox(PLAT_HWND owner, const char* text, const char* caption, uint32_t style);

// Tests: queue answers for the next boxes (0 = the default button), and read the
// boxes shown so far (newest last).
void plat_MsgBoxScript(int32_t answer);
void plat_MsgBoxClearLog();
int32_t plat_MsgBoxCount();
const char* plat_MsgBoxText(int32_t index);
const char* plat_MsgBoxCaption(int32_t index);
