// The sectioned configuration reader: section lines "[NAME]" and key lines "KEY = value ; comment".
#pragma once
#include <cstdint>

#include "common/cfgtext.h"

// The one open text (a _CFG_READER of 256-character lines in a SYSMEM block "config file
// buffer", one byte longer than the file): tabs become blanks and, unless opened keeping case,
// every letter is upper-cased; a last line without CR LF is not counted.
// 1 when the text was loaded, 0 when the file is missing or unreadable. A text still open
// is freed first.
int32_t cfg_Open(const char* name);
int32_t cfg_OpenKeepCase(const char* name);
// Frees the text; 1.
int32_t cfg_Close();
// Copies the next line with its LF into buffer (cut to size - 1 characters and a NUL; the
// rest of a longer line is skipped); buffer, or null after the last counted line.
char* cfg_NextLine(char* buffer, int32_t size);
// Non-null (the text after the section line) when the section exists; reading goes on
// behind its line. 0 otherwise.
const char* cfg_FindSection(const char* name);
// The value of key in section: copied into text (when given, at most size - 1 characters
// and always terminated) and read as an integer into integer (when given). 1 found, 0 not.
int32_t cfg_GetValue(const char* section, const char* key, char* text, int32_t size, int32_t* integer);
// The same from the current position, up to the next section line.
int32_t cfg_GetNextValue(const char* key, char* text, int32_t size, int32_t* integer);
