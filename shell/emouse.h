// Mouse device: button states per tick, the cursor position, the system cursor and its clip.
#pragma once
#include <cstdint>

#include "platform/plat_mouse.h"

// Left, middle and right buttons, then four movement words that stay 0.
struct _EMOUSE_BUTTONS {
  int32_t left;
  int32_t middle;
  int32_t right;
  int32_t movement[4];
};
extern _EMOUSE_BUTTONS emouse_Current;   // held now
extern _EMOUSE_BUTTONS emouse_Pressed;   // went down this tick
extern _EMOUSE_BUTTONS emouse_Released;  // went up this tick
// The cursor in the main window's client coordinates.
extern int32_t emouse_X;
extern int32_t emouse_Y;
// 1 after emouse_ShowCursor, 0 after emouse_HideCursor.
extern int32_t emouse_CursorShown;

// Buttons held on the window's frame (bit 1 left, bit 2 right), kept by the window procedure.
extern uint32_t emouse_NcButtonMask;

void emouse_Init();
void emouse_Reset();
void emouse_EndFrame();
void emouse_Poll();
void emouse_OnButtonMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
void emouse_ClipToDesktop();
void emouse_ClipToWindow();

// Cursor ids: 0 none, 1 the arrow, 2 the wait cursor; a name selects a cursor of the program.
PLAT_HCURSOR emouse_LoadCursor(int32_t id);
PLAT_HCURSOR emouse_LoadCursor(const char* name);
void emouse_SetCursor(PLAT_HCURSOR cursor);
void emouse_SelectCursor(int32_t id);
void emouse_SelectCursor(const char* name);

void emouse_ShowCursor();
void emouse_HideCursor();
