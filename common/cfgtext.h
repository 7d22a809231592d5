// The sectioned-text reader that the game and the updater share: section lines "[NAME]" and key lines "KEY = value ;
// comment".
#pragma once
#include <cstdint>

// One open text: the file's bytes with CR LF turned into LF NUL (and, as the opener asks, tabs
// into blanks and letters upper-cased), read a line at a time.
struct _CFG_READER {
  char* buffer;          // the text; the opener owns the block
  int32_t size;          // its length in bytes
  char* read;            // the start of the next line
  int32_t line_count;    // lines that can be read
  int32_t current_line;  // lines read so far
  int32_t line_size;     // the line buffer of a search (a longer line is cut to line_size - 1)
};

// How cfgtext_Prepare treats the text.
constexpr uint32_t CFGTEXT_TABS = 0x1;       // tabs become blanks
constexpr uint32_t CFGTEXT_UPPER = 0x2;      // letters become upper case
constexpr uint32_t CFGTEXT_LAST_LINE = 0x4;  // a last line without CR LF is read as a line

// Converts size bytes in place and answers the number of lines: the CR LF pairs, plus an
// unended last line with CFGTEXT_LAST_LINE.
int32_t cfgtext_Prepare(char* buffer, int32_t size, uint32_t flags);
// Makes the prepared text the reader's, from its first line; a null buffer empties the reader.
void cfgtext_Attach(_CFG_READER* reader, char* buffer, int32_t size, int32_t line_count, int32_t line_size);

// Copies the next line with its LF into out (cut to size - 1 characters and a NUL; the rest
// of a longer line is skipped); out, or null after the last line.
char* cfgtext_NextLine(_CFG_READER* reader, char* out, int32_t size);
// Non-null (the text after the section line) when a line "[NAME" names the section (asked for
// in any case, compared upper-cased); reading goes on behind that line. 0 otherwise.
const char* cfgtext_FindSection(_CFG_READER* reader, const char* name);
// The value of key in section: copied into text (when given, at most size - 1 characters and
// always terminated) and read as an integer into integer (when given). 1 found, 0 not, with
// the outputs untouched.
int32_t cfgtext_GetValue(_CFG_READER* reader, const char* section, const char* key, char* text, int32_t size,
                         int32_t* integer);
// The same from the current position, up to the next section line.
int32_t cfgtext_GetNextValue(_CFG_READER* reader, const char* key, char* text, int32_t size, int32_t* integer);
