// Mouse device: button messages, polling and the cursor clip.
#pragma once
#include <cstdint>

// Buttons held on the window's frame (bit 1 left, bit 2 right), kept by the window procedure.
extern uint32_t emouse_NcButtonMask;

void emouse_OnButtonMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
void emouse_ClipToDesktop();
// Confines the cursor to the main window's client area (while the hardware renderer is active).
void emouse_ClipToWindow();
void emouse_Poll();
void emouse_Reset();
void emouse_EndFrame();
