// Mouse device. The button state and cursor arrive with the input module; until then
// mouse messages are accepted and dropped.
#include "shell/emouse.h"

uint32_t emouse_NcButtonMask = 0;

void emouse_OnButtonMessage(uint32_t, uintptr_t, intptr_t) {}
void emouse_ClipToDesktop() {}
void emouse_ClipToWindow() {}
void emouse_Poll() {}
void emouse_Reset() {}
void emouse_EndFrame() {}
