// The sectioned-text reader: lines of a prepared text, its sections found by name, its keys by line.
#include "common/cfgtext.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The longest line buffer a reader may ask for, and the buffer of a section or key name.
constexpr int32_t kLineMax = 256;
// Names are cut to 127 characters plus the NUL, the wanted name and the found one alike, so longer
// names compare by their first 127 characters.
constexpr int32_t kNameSize = 128;

// Only upper-case letters count, so a section written in lower case is found only after a
// preparation with CFGTEXT_UPPER.
bool is_name_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// A null text gives an empty string. The cast to unsigned char is needed because toupper is
// undefined for negative char values.
void upper_copy(const char* text, char* out, int32_t size) {
  int32_t n = 0;
  for (; text && text[n] && n < size - 1; ++n)
    out[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[n])));
  out[n] = 0;
}

// "[%[A-Z_0123456789]": the section name of a section line, or false.
bool section_name(const char* line, char* name, int32_t size) {
  // The closing bracket is not looked for: the name ends at the first character outside the set,
  // so "[PLAYER 1]" yields "PLAYER".
  if (line[0] != '[' || !is_name_char(line[1])) return false;
  int32_t n = 0;
  for (const char* p = line + 1; is_name_char(*p) && n < size - 1; ++p) name[n++] = *p;
  name[n] = 0;
  return true;
}

// "%[^\n\r=]=%[^\n\r;]": the key (trailing blanks removed) and the value (leading blanks
// removed, cut at a semicolon) of a key line, or false.
bool key_line(const char* line, char* key, int32_t key_size, const char** value, int32_t* value_length) {
  const char* p = line;
  while (*p && *p != '\n' && *p != '\r' && *p != '=') ++p;
  // Rejects a line without '=' and a line that begins with it, which would have an empty key.
  if (p == line || *p != '=') return false;
  const char* v = p + 1;
  const char* end = v;
  while (*end && *end != '\n' && *end != '\r' && *end != ';') ++end;
  // Nothing between '=' and the line end or semicolon is no key line, but blanks alone pass and
  // give a value of length 0.
  if (end == v) return false;
  // Only trailing blanks go; a leading blank stays in the key and keeps it from matching. The
  // value's trailing blanks stay too: "KEY = 12 ; x" gives "12 ".
  const char* key_end = p;
  while (key_end > line && key_end[-1] == ' ') --key_end;
  int32_t n = static_cast<int32_t>(key_end - line);
  if (n >= key_size) n = key_size - 1;
  std::memcpy(key, line, static_cast<size_t>(n));
  key[n] = 0;
  while (v < end && *v == ' ') ++v;
  *value = v;
  *value_length = static_cast<int32_t>(end - v);
  return true;
}

// The value points into the line and has no NUL of its own, so both outputs work from its length.
void give_value(const char* value, int32_t length, char* text, int32_t size, int32_t* integer) {
  if (text && size > 0) {
    int32_t n = length < size - 1 ? length : size - 1;
    std::memcpy(text, value, static_cast<size_t>(n));
    text[n] = 0;
  }
  if (integer) {
    char digits[64];
    int32_t n = length < 63 ? length : 63;
    std::memcpy(digits, value, static_cast<size_t>(n));
    digits[n] = 0;
    // Text without leading digits reads as 0, and "12abc" as 12. The clamp matters where long is
    // wider than 32 bits.
    long v = std::strtol(digits, nullptr, 10);
    *integer = v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
  }
}

// Keeps every read within the callers' kLineMax buffers: 80 stays 80, while 0, a negative size or
// 300 becomes 256.
int32_t line_size(const _CFG_READER* reader) {
  return reader->line_size > 0 && reader->line_size < kLineMax ? reader->line_size : kLineMax;
}

// Looks for key from the current position. stop_before: a section line ends the search
// before it is looked at as a key line; otherwise after.
int32_t find_key(_CFG_READER* reader, const char* key, char* text, int32_t size, int32_t* integer, bool stop_before) {
  char wanted[kNameSize];
  upper_copy(key, wanted, sizeof(wanted));
  char line[kLineMax];
  while (cfgtext_NextLine(reader, line, line_size(reader))) {
    // The section line has already been read here, so a further search starts behind it, among the
    // next section's keys.
    if (stop_before && line[0] == '[') return 0;
    char found[kNameSize];
    const char* value = nullptr;
    int32_t length = 0;
    // Only the wanted key was upper-cased; the text's key is compared as it stands.
    if (key_line(line, found, sizeof(found), &value, &length) && std::strcmp(found, wanted) == 0) {
      give_value(value, length, text, size, integer);
      return 1;
    }
    if (line[0] == '[') return 0;
  }
  return 0;
}

}  // namespace

// Rewrites the text without changing its length: "A\r\nB" becomes "A\n\0B", which is 1 line, or 2
// with CFGTEXT_LAST_LINE.
int32_t cfgtext_Prepare(char* buffer, int32_t size, uint32_t flags) {
  if (!buffer || size <= 0) return 0;
  int32_t lines = 0;
  int32_t line_start = 0;
  for (int32_t i = 0; i < size; ++i) {
    char& c = buffer[i];
    if (c == '\r' && i + 1 < size && buffer[i + 1] == '\n') {
      c = '\n';
      // The extra step of i passes over the new NUL. An LF without a CR before it ends no line.
      buffer[++i] = 0;
      lines++;
      line_start = i + 1;
    } else if (c == '\t' && (flags & CFGTEXT_TABS)) {
      c = ' ';
    } else if (flags & CFGTEXT_UPPER) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  // line_start lies at size when the text ends in CR LF, so no empty last line is counted.
  if ((flags & CFGTEXT_LAST_LINE) && line_start < size) lines++;
  return lines;
}

void cfgtext_Attach(_CFG_READER* reader, char* buffer, int32_t size, int32_t line_count, int32_t line_size) {
  if (!buffer) {
    *reader = {nullptr, 0, nullptr, 0, 0, line_size};
    return;
  }
  *reader = {buffer, size, buffer, line_count, 0, line_size};
}

char* cfgtext_NextLine(_CFG_READER* reader, char* out, int32_t size) {
  if (!reader->buffer || !out || size <= 0 || reader->current_line >= reader->line_count) return nullptr;
  const char* end = reader->buffer + reader->size;
  const char* p = reader->read;
  int32_t n = 0;
  // The end test stops a last line that has no NUL inside the block. Reading goes on after out is
  // full, so the next call starts at a true line start.
  while (p < end && *p) {
    if (n < size - 1) out[n++] = *p;
    ++p;
  }
  out[n] = 0;
  reader->read = const_cast<char*>(p < end ? p + 1 : end);
  reader->current_line++;
  return out;
}

const char* cfgtext_FindSection(_CFG_READER* reader, const char* name) {
  if (!reader->buffer) return nullptr;
  char wanted[kNameSize];
  upper_copy(name, wanted, sizeof(wanted));
  // Each search starts again at the first line, so the first of two sections with one name wins. A
  // failed search leaves the reader behind its last line.
  reader->read = reader->buffer;
  reader->current_line = 0;
  char line[kLineMax];
  while (cfgtext_NextLine(reader, line, line_size(reader))) {
    char found[kNameSize];
    if (section_name(line, found, sizeof(found)) && std::strcmp(found, wanted) == 0) return reader->read;
  }
  return nullptr;
}

int32_t cfgtext_GetValue(_CFG_READER* reader, const char* section, const char* key, char* text, int32_t size,
                         int32_t* integer) {
  // The search leaves the reader behind the section line, which is where find_key begins.
  if (!cfgtext_FindSection(reader, section)) return 0;
  return find_key(reader, key, text, size, integer, false);
}

int32_t cfgtext_GetNextValue(_CFG_READER* reader, const char* key, char* text, int32_t size, int32_t* integer) {
  return find_key(reader, key, text, size, integer, true);
}
