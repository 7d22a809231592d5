// Shell services of the E-library: the system's open-file dialog.
#pragma once
#include <cstdint>

// Runs the open-file dialog owned by the main window: title, a filter of description and
// pattern texts (each ended by a NUL, the list by a second NUL), the chosen file's name into
// buffer (size characters with the terminator; the buffer is cleared first). Answers 1 when
// a file was chosen, else 0 (also for a null title, filter or buffer).
int32_t app_AskOpenFileName(const char* title, const char* filter, char* buffer, int32_t size);
