// Text tests and edits of the E-library.
#include "shell/estr.h"

#include <cstring>

namespace {

// The routines compare, search and edit NUL-terminated texts, the edits working in the caller's
// own buffer. Case is folded here for A to Z alone, independent of the locale, and the comparisons
// that ignore case go through same_no_case. That helper checks no terminators, so its callers
// first make sure that both texts hold at least n characters.
int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool same_no_case(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

int32_t estr_Equal(const char* a, const char* b) {
  if (!a || !b) return 0;
  return std::strcmp(a, b) == 0 ? 1 : 0;
}

int32_t estr_EqualNoCase(const char* a, const char* b) {
  if (!a || !b) return 0;
  size_t n = std::strlen(a);
  return (n == std::strlen(b) && same_no_case(a, b, n)) ? 1 : 0;
}

int32_t estr_StartsWithNoCase(const char* text, const char* prefix) {
  if (!text || !prefix) return 0;
  size_t n = std::strlen(prefix);
  return (std::strlen(text) >= n && same_no_case(text, prefix, n)) ? 1 : 0;
}

int32_t estr_EndsWithNoCase(const char* text, const char* suffix) {
  if (!text || !suffix) return 0;
  size_t t = std::strlen(text), s = std::strlen(suffix);
  if (t == 0) return s == 0 ? 1 : 0;
  // With "flight.orf" and ".ORF", t is 10 and s is 4, so the comparison starts at offset 6.
  // Testing t >= s first keeps the start inside the text.
  return (t >= s && same_no_case(text + t - s, suffix, s)) ? 1 : 0;
}

void estr_ToUpper(char* text) {
  if (!text) return;
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - ('a' - 'A'));
}

const char* estr_FindLast(const char* text, const char* part) {
  if (!text || !part || !*part) return nullptr;
  const char* last = nullptr;
  // The search resumes one character after each hit, so overlapping hits count: "aa" in "aaa" is
  // found at offset 1.
  for (const char* p = std::strstr(text, part); p; p = std::strstr(p + 1, part)) last = p;
  return last;
}

char* estr_FindLast(char* text, const char* part) {
  return const_cast<char*>(estr_FindLast(static_cast<const char*>(text), part));
}

void estr_StripExtension(char* text) {
  if (!text) return;
  if (char* dot = std::strrchr(text, '.')) *dot = 0;
}

void estr_TrimLeft(char* text) {
  if (!text) return;
  size_t skip = 0;
  while (text[skip] == ' ') ++skip;
  // Source and target overlap, which memmove allows; the + 1 brings the terminator along.
  if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void estr_TrimRight(char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  if (n < 2) return;
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
}

// An empty line answers 0 and only the end of the text answers -1, so loops must test for a
// negative result. They also need a size of at least 2: with 1 there is room for the terminator
// only, and next stays put on a line that has characters.
int32_t estr_ReadLine(const char* text, const char** next, char* buffer, int32_t size) {
  if (!text || !buffer || size <= 0) return -1;
  if (!*text) {
    if (next) *next = text;
    buffer[0] = 0;
    return -1;
  }
  int32_t copied = 0;
  const char* p = text;
  while (*p && *p != '\n' && *p != '\r' && copied < size - 1) buffer[copied++] = *p++;
  buffer[copied] = 0;
  // Step over the line end; a cut line resumes at its first character not copied.
  if (*p == '\r') {
    ++p;
    if (*p == '\n') ++p;
  } else if (*p == '\n') {
    ++p;
  }
  if (next) *next = p;
  return copied;
}
