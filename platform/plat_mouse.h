// The system cursor: its position, its confinement, its counted display and its shapes.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// The cursor's position in desktop coordinates.
void plat_GetCursorPos(int32_t* x, int32_t* y);
// Desktop coordinates to the window's client coordinates.
void plat_ScreenToClient(PLAT_HWND window, int32_t* x, int32_t* y);
// The desktop's rectangle.
PLAT_RECT plat_GetDesktopRect();

// Confines the cursor to a rectangle of the desktop (null: the whole desktop, that is,
// released). A rectangle inside a window of the program keeps the cursor in that window.
void plat_ClipCursor(const PLAT_RECT* rect);
// The rectangle the cursor is confined to; the whole desktop while it is free.
PLAT_RECT plat_GetClipCursor();
// True while the cursor is confined to less than the desktop.
bool plat_IsCursorClipped();

// One show (true) or one hide (false) of the system cursor; answers the new display
// count. The cursor is visible while the count is 0 or more; it starts at 0.
int32_t plat_ShowCursor(bool show);
// The display count without changing it.
int32_t plat_CursorDisplayCount();

// Cursor shapes.
struct PLAT_CURSOR;
typedef PLAT_CURSOR* PLAT_HCURSOR;
constexpr int32_t PLAT_CURSOR_ARROW = 1;
constexpr int32_t PLAT_CURSOR_WAIT = 2;
// A shape of the desktop (PLAT_CURSOR_ARROW, PLAT_CURSOR_WAIT); null for any other.
PLAT_HCURSOR plat_LoadSystemCursor(int32_t which);
// A cursor of the program's own by its resource name; null when it has none of that name.
PLAT_HCURSOR plat_LoadCursorResource(const char* name);
// Makes the cursor current (null: no cursor shape); answers the previous one.
PLAT_HCURSOR plat_SetCursor(PLAT_HCURSOR cursor);
PLAT_HCURSOR plat_GetCursor();
// The name of a cursor ("ARROW", "WAIT" or its resource name), for the tests.
const char* plat_CursorName(PLAT_HCURSOR cursor);
