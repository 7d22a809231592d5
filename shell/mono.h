// The monochrome debug console: an 80 x 25 text page written directly or through a buffer.
#pragma once
#include <cstdint>

void mono_Attach();
void mono_Detach();
// 1 direct, 2 buffered (output goes to a buffer that mono_Flush copies to the page).
void mono_SetOutputMode(int32_t mode);
void mono_Clear();
void mono_PrintAt(const char* text, int32_t column, int32_t row, int32_t attribute);
void mono_Flush();
// Read-outs (tests): attached, the page and the buffer (null when absent).
bool mono_IsAttached();
const uint8_t* mono_Page();
const uint8_t* mono_Buffer();
