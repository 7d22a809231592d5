// The fatal boxes: one routine that frees the cursor, shows the text and ends the program.
#pragma once
#include <cstdint>

// A shared text that engine modules fill with their latest name or line; the crash dump prints it.
extern char app_String[256];

// Shows text in a box and ends the program with -1. Every fatal box goes through it: the
// cursor is released from the window, shown and freed to the desktop first, and the box is
// owned by the main window (by none before the window exists); callers keep their captions
// and styles.
[[noreturn]] void app_FatalBox(const char* text, const char* caption, uint32_t style);
// Destroys the main window and ends the program with -1.
[[noreturn]] void app_FatalExit();

// Fatal boxes captioned with the application title.
[[noreturn]] void app_CantLoadBox(const char* caller, const char* item);
[[noreturn]] void app_CantAllocateBox(const char* caller, const char* item);
[[noreturn]] void app_FatalMessageBox(const char* text);
[[noreturn]] void app_SendOverflowBox(int32_t length);
// The texts of the two first boxes (tests).
void app_CantLoadText(const char* caller, const char* item, char* text, int32_t size);
void app_CantAllocateText(const char* caller, const char* item, char* text, int32_t size);
