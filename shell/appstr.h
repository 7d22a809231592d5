// The application strings: the numbered texts of "APPSTR.BIN".
#pragma once
#include <cstdint>

struct _TEXT_RESOURCE;

// The resolved "APPSTR.BIN" (a named block), or null.
extern _TEXT_RESOURCE* app_StringTable;

// Reads "APPSTR.BIN" from the current directory. A missing or unreadable table shows an
// error box captioned with the application title and ends the program.
void app_LoadStringTable();
void app_FreeStringTable();
// Text id of the table, or one of the two fixed texts for a missing table or an unknown id;
// never null.
const char* app_StringGet(int32_t id);
