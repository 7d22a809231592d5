// The window's key table and mouse words. They arrive with the input module; until
// then the messages are accepted and dropped.
#include "shell/winput.h"

void winput_ClearKeyTable() {}
void winput_OnKeyDown(uint32_t, uint32_t) {}
void winput_OnKeyUp(uint32_t, uint32_t) {}
void winput_OnChar(uint32_t) {}
void winput_OnMouseMessage(uint32_t, intptr_t, uint32_t, int32_t) {}
