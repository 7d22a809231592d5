// The configuration reader: one text at a time, its sections found by name, its keys by line.
#include "shell/cfg.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "shell/file.h"
#include "shell/mem.h"

namespace {

// The reader: set by cfg_Open, cleared by cfg_Close.
_CFG_READER g_cfg = {nullptr, 0, nullptr, 0, 0};

constexpr int32_t kLineSize = 256;
constexpr int32_t kNameSize = 128;

bool is_name_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

void upper_copy(const char* text, char* out, int32_t size) {
  int32_t n = 0;
  for (; text && text[n] && n < size - 1; ++n)
    out[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[n])));
  out[n] = 0;
}

// "[%[A-Z_0123456789]": the section name of a section line, or false.
bool section_name(const char* line, char* name, int32_t size) {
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
  if (p == line || *p != '=') return false;
  const char* v = p + 1;
  const char* end = v;
  while (*end && *end != '\n' && *end != '\r' && *end != ';') ++end;
  if (end == v) return false;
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
    long v = std::strtol(digits, nullptr, 10);
    *integer = v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
  }
}

// Looks for key from the current position. stop_before: a section line ends the search
// before it is looked at as a key line; otherwise after.
int32_t find_key(const char* key, char* text, int32_t size, int32_t* integer, bool stop_before) {
  char wanted[kNameSize];
  upper_copy(key, wanted, sizeof(wanted));
  char line[kLineSize];
  while (cfg_NextLine(line, sizeof(line))) {
    if (stop_before && line[0] == '[') return 0;
    char found[kNameSize];
    const char* value = nullptr;
    int32_t length = 0;
    if (key_line(line, found, sizeof(found), &value, &length) && std::strcmp(found, wanted) == 0) {
      give_value(value, length, text, size, integer);
      return 1;
    }
    if (line[0] == '[') return 0;
  }
  return 0;
}

int32_t open_text(const char* name, bool upper) {
  cfg_Close();
  if (!name || !file_ExistsEx(name)) return 0;
  int32_t size = file_RawLoaderEx(name, nullptr, 0);
  if (size < 0) return 0;
  char* buffer = static_cast<char*>(mem_SysAllocLabelled(static_cast<uint32_t>(size) + 1, "config file buffer"));
  if (!buffer) return 0;
  if (size > 0 && file_RawLoaderEx(name, buffer, size) != size) {
    mem_SysFree(buffer);
    return 0;
  }
  buffer[size] = 0;
  int32_t lines = 0;
  for (int32_t i = 0; i < size; ++i) {
    char& c = buffer[i];
    if (c == '\r' && i + 1 < size && buffer[i + 1] == '\n') {
      c = '\n';
      buffer[++i] = 0;
      lines++;
    } else if (c == '\t') {
      c = ' ';
    } else if (upper) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  g_cfg = {buffer, size, buffer, lines, 0};
  return 1;
}

}  // namespace

int32_t cfg_Open(const char* name) { return open_text(name, true); }

int32_t cfg_OpenKeepCase(const char* name) { return open_text(name, false); }

int32_t cfg_Close() {
  if (g_cfg.buffer) mem_SysFree(g_cfg.buffer);
  g_cfg = {nullptr, 0, nullptr, 0, 0};
  return 1;
}

char* cfg_NextLine(char* buffer, int32_t size) {
  if (!g_cfg.buffer || !buffer || size <= 0 || g_cfg.current_line >= g_cfg.line_count) return nullptr;
  const char* end = g_cfg.buffer + g_cfg.size;
  const char* p = g_cfg.read;
  int32_t n = 0;
  while (p < end && *p) {
    if (n < size - 1) buffer[n++] = *p;
    ++p;
  }
  buffer[n] = 0;
  g_cfg.read = const_cast<char*>(p < end ? p + 1 : end);
  g_cfg.current_line++;
  return buffer;
}

const char* cfg_FindSection(const char* name) {
  if (!g_cfg.buffer) return nullptr;
  char wanted[kNameSize];
  upper_copy(name, wanted, sizeof(wanted));
  g_cfg.read = g_cfg.buffer;
  g_cfg.current_line = 0;
  char line[kLineSize];
  while (cfg_NextLine(line, sizeof(line))) {
    char found[kNameSize];
    if (section_name(line, found, sizeof(found)) && std::strcmp(found, wanted) == 0) return g_cfg.read;
  }
  return nullptr;
}

int32_t cfg_GetValue(const char* section, const char* key, char* text, int32_t size, int32_t* integer) {
  if (!cfg_FindSection(section)) return 0;
  return find_key(key, text, size, integer, false);
}

int32_t cfg_GetNextValue(const char* key, char* text, int32_t size, int32_t* integer) {
  return find_key(key, text, size, integer, true);
}
