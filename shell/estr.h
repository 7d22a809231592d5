// Text tests and edits of the E-library.
#pragma once
#include <cstdint>

// Every routine answers 0 (or null) and changes nothing for null pointers.
// 1 when a equals b exactly / ignoring the letter case of ASCII letters.
int32_t estr_Equal(const char* a, const char* b);
int32_t estr_EqualNoCase(const char* a, const char* b);
// 1 when text begins with prefix, ignoring case (an empty prefix always matches).
int32_t estr_StartsWithNoCase(const char* text, const char* prefix);
// 1 when text ends with suffix, ignoring case (an empty text matches only an empty suffix).
int32_t estr_EndsWithNoCase(const char* text, const char* suffix);
// Upper-cases the lower-case ASCII letters in place.
void estr_ToUpper(char* text);
// The last occurrence of part in text, or null (also for an empty part).
char* estr_FindLast(char* text, const char* part);
const char* estr_FindLast(const char* text, const char* part);
// Cuts the text at its last ".".
void estr_StripExtension(char* text);
// Removes leading blanks in place.
void estr_TrimLeft(char* text);
// Removes trailing blanks in place; texts shorter than two characters are left alone.
void estr_TrimRight(char* text);
// Copies the line that starts at text into buffer (at most size - 1 characters and a NUL):
// the line ends at LF, CR, CR LF or the text's terminator. next receives where the
// following line starts: behind the line end; at the terminator after the last line; at
// the first character not copied when the line was cut. Answers the number of characters
// copied, or -1 for an empty text (next = text then).
int32_t estr_ReadLine(const char* text, const char** next, char* buffer, int32_t size);
