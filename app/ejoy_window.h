// The joystick test window of the command line's joystick option: a status line per device.
#pragma once
#include <cstdint>

int32_t ejoy_DialogBox();
// The test window for at most max_ticks refreshes (-1: until closed), then closed as by Exit.
int32_t ejoy_RunTestWindow(int32_t max_ticks);
bool ejoy_RegisterTestClass();
intptr_t ejoy_TestWindowProc(struct PLAT_WINDOW* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void ejoy_CreateStatusLines();
void ejoy_DestroyStatusLines();
void ejoy_RefreshStatusLines();
// The test window's status lines: their count and texts ("" past the end).
int32_t ejoy_StatusLineCount();
const char* ejoy_StatusLineText(int32_t index);
