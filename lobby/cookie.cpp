// The cookie jar: the Set-Cookie line read, expiry dates against the clock, the file's lines.
#include "lobby/cookie.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plat_file.h"
#include "platform/plat_filesave.h"

namespace {

// The jar: loaded at start-up, changed by responses, saved at exit.
std::vector<COOKIE> g_jar;
// Null means the platform's UTC clock; cookie_SetClock puts another in its place, and now()
// chooses between them at each call.
COOKIE_CLOCK g_clock = nullptr;

// Upper case, because cookie_MonthNumber compares exactly. A received month passes through upper()
// first; one read from the file is compared as it stands.
const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Copies the text into a field of the given size; false (the field emptied) when it does not fit.
bool copy_field(char* field, int32_t size, std::string_view text) {
  // Equality fails too, since the terminating zero needs a byte: a field of 4 holds at most three
  // characters.
  if (text.size() >= static_cast<size_t>(size)) {
    field[0] = 0;
    return false;
  }
  // An empty view may have no bytes behind it at all.
  if (!text.empty()) std::memcpy(field, text.data(), text.size());
  field[text.size()] = 0;
  return true;
}

void upper(char* text) {
  for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

bool now(PLAT_LOCAL_TIME* out) { return g_clock ? g_clock(out) : plat_UtcTime(out); }

// Compares the cookie's expiry with now: below 0 before, 0 the same second, above 0 after.
int32_t compare_expiry(const COOKIE& c, const PLAT_LOCAL_TIME& t) {
  int32_t year = std::atoi(c.year), month = cookie_MonthNumber(c.month), day = std::atoi(c.day);
  if (year != t.year) return year < t.year ? -1 : 1;
  if (month != t.month) return month < t.month ? -1 : 1;
  if (day != t.day) return day < t.day ? -1 : 1;
  // The zeros stand for whatever sscanf can't read, so an unreadable time counts as midnight.
  int h = 0, m = 0, s = 0;
  std::sscanf(c.time, "%d:%d:%d", &h, &m, &s);
  // Both times become seconds of the day, so 01:02:03 is 3600 + 120 + 3 = 3723.
  int32_t expiry = h * 3600 + m * 60 + s, current = t.hour * 3600 + t.minute * 60 + t.second;
  return expiry < current ? -1 : (expiry > current ? 1 : 0);
}

// The same comparison of a received date, as the time texts compare.
int32_t compare_received(const COOKIE& c, const PLAT_LOCAL_TIME& t) {
  int32_t year = std::atoi(c.year), month = cookie_MonthNumber(c.month), day = std::atoi(c.day);
  if (year != t.year) return year < t.year ? -1 : 1;
  if (month != t.month) return month < t.month ? -1 : 1;
  if (day != t.day) return day < t.day ? -1 : 1;
  char current[16];
  // Two padded digits for each part make text order agree with time order for an HH:MM:SS date:
  // 09:05:00 sorts before 10:00:00.
  std::snprintf(current, sizeof(current), "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return std::strcmp(c.time, current);
}

// Host, path and name together identify a cookie, compared with case. The value and the dates play
// no part, so a new value finds the old entry. Gives -1 when there is none.
int32_t find(const COOKIE& c) {
  for (size_t i = 0; i < g_jar.size(); ++i)
    if (!std::strcmp(g_jar[i].host, c.host) && !std::strcmp(g_jar[i].path, c.path) &&
        !std::strcmp(g_jar[i].name, c.name))
      return static_cast<int32_t>(i);
  return -1;
}

// Running out of memory becomes false and leaves the jar as it was; cookie_Load stops reading
// then.
bool append(const COOKIE& c) {
  try {
    g_jar.push_back(c);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The index returned counts from the start of text, not from the starting offset. Adding the
// word's length to i, rather than subtracting it from the text's, keeps the unsigned sizes from
// wrapping when the word is longer than the text.
size_t find_nocase(std::string_view text, std::string_view word, size_t from) {
  for (size_t i = from; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() &&
           std::tolower(static_cast<unsigned char>(text[i + k])) == std::tolower(static_cast<unsigned char>(word[k])))
      ++k;
    if (k == word.size()) return i;
  }
  return std::string_view::npos;
}

// One line of the file as a cookie: eight blank-separated words, each within its field.
bool read_line(std::string_view line, COOKIE* c) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  // A blank inside a field or a field left empty changes the count, and the whole line is refused.
  // A carriage return counts as a blank, so CRLF line ends do no harm.
  if (words.size() != 8) return false;
  *c = COOKIE{};
  // The first word that doesn't fit ends the chain with the cookie half filled, so a caller must
  // discard it on false.
  return copy_field(c->name, COOKIE_NAME_SIZE, words[0]) && copy_field(c->value, COOKIE_VALUE_SIZE, words[1]) &&
         copy_field(c->day, COOKIE_DATE_SIZE, words[2]) && copy_field(c->month, COOKIE_DATE_SIZE, words[3]) &&
         copy_field(c->year, COOKIE_DATE_SIZE, words[4]) && copy_field(c->time, COOKIE_DATE_SIZE, words[5]) &&
         copy_field(c->host, COOKIE_HOST_SIZE, words[6]) && copy_field(c->path, COOKIE_PATH_SIZE, words[7]);
}

}  // namespace

void cookie_SetClock(COOKIE_CLOCK clock) { g_clock = clock; }

// Gives 1 to 12, or 0 for an unknown month, which cookie_ParseSetCookie takes as an unreadable
// date.
int32_t cookie_MonthNumber(const char* text) {
  for (int32_t m = 0; m < 12; ++m)
    if (!std::strcmp(text, kMonths[m])) return m + 1;
  return 0;
}

void cookie_Store(const COOKIE* cookie) {
  int32_t at = find(*cookie);
  if (at >= 0)
    g_jar[static_cast<size_t>(at)] = *cookie;
  else
    append(*cookie);
}

void cookie_Remove(const COOKIE* cookie) {
  int32_t at = find(*cookie);
  if (at < 0) return;
  // The last entry fills the gap, so the jar's order can change, and with it which cookie
  // cookie_RequestHeader meets first.
  g_jar[static_cast<size_t>(at)] = g_jar.back();
  g_jar.pop_back();
}

// Writes at most one cookie, the first in the jar for this host with the path
// cookie_ParseSetCookie gives. The text starts with a line break and ends without one, so it has
// to follow a header line that is still open. With no match, out is an empty string.
void cookie_RequestHeader(const char* host, char* out, int32_t size) {
  if (size <= 0) return;
  out[0] = 0;
  char key[COOKIE_HOST_SIZE];
  if (!copy_field(key, COOKIE_HOST_SIZE, host)) return;
  // The jar's hosts were put in upper case when parsed, and the comparison below is exact.
  upper(key);
  for (const COOKIE& c : g_jar) {
    if (std::strcmp(c.host, key) || std::strcmp(c.path, "\\")) continue;
    int n = std::snprintf(out, static_cast<size_t>(size), "\r\nCookie: %s=%s", c.name, c.value);
    if (n < 0 || n >= size) out[0] = 0;  // a cut header line would be a wrong one
    return;
  }
}

// Reads the first Set-Cookie line only. The cookie ends up stored as transient, stored with its
// date, or removed from the jar if that date has passed; a malformed or oversized one changes
// nothing.
void cookie_ParseSetCookie(const char* host, const char* response, int32_t size) {
  if (!response || size <= 0) return;
  std::string_view all(response, static_cast<size_t>(size));
  // The header with its last line's end: a cookie on the last line is read like any other.
  size_t end = all.find("\r\n\r\n");
  // The two extra bytes keep the last line's CRLF, which the search for the value's end relies on.
  std::string_view header = end == std::string_view::npos ? all : all.substr(0, end + 2);
  size_t at = find_nocase(header, "Set-Cookie:", 0);
  if (at == std::string_view::npos) return;
  size_t p = at + 11;
  while (p < header.size() && (header[p] == ' ' || header[p] == '\t')) ++p;
  size_t name_start = p;
  size_t eq = header.find('=', p);
  if (eq == std::string_view::npos) return;
  size_t value_end = header.find_first_of(";\r\n", eq + 1);
  // With no terminator the value may have been cut short, so it is dropped.
  if (value_end == std::string_view::npos) return;
  // The line the cookie stands on: its attributes are read there only.
  size_t line_end = header.find("\r\n", name_start);
  if (line_end == std::string_view::npos) line_end = header.size();
  // An equals sign past the line's end belongs to a later header, not to this cookie.
  if (eq > line_end) return;

  COOKIE c{};
  if (!copy_field(c.name, COOKIE_NAME_SIZE, header.substr(name_start, eq - name_start)) ||
      !copy_field(c.value, COOKIE_VALUE_SIZE, header.substr(eq + 1, value_end - eq - 1)) ||
      !copy_field(c.host, COOKIE_HOST_SIZE, host ? host : ""))
    return;
  upper(c.host);
  std::strcpy(c.path, "\\");
  // Cut from the header's start rather than the cookie's, so name_start is still a valid offset in
  // it.
  std::string_view line = header.substr(0, line_end);
  size_t ex = find_nocase(line, "expires=", name_start);
  if (ex == std::string_view::npos) {
    c.transient = 1;
    cookie_Store(&c);
    return;
  }
  size_t d = ex + 8;
  while (d < line.size() && (line[d] == ' ' || line[d] == '\t')) ++d;
  size_t date_end = line.find(';', d);
  std::string_view date = line.substr(d, (date_end == std::string_view::npos ? line.size() : date_end) - d);
  // "Wdy, DD-Mon-YYYY HH:MM:SS GMT" read at its fixed positions.
  auto part = [&](size_t from, size_t count) {
    // substr throws when its start lies past the end; a short date gives empty parts instead.
    return from < date.size() ? date.substr(from, count) : std::string_view();
  };
  // In "Wed, 09-Jun-2027 10:18:14 GMT" the day is at 5, the month at 8, the year at 12 and the
  // time at 17.
  copy_field(c.day, COOKIE_DATE_SIZE, part(5, 2));
  copy_field(c.month, COOKIE_DATE_SIZE, part(8, 3));
  upper(c.month);
  copy_field(c.year, COOKIE_DATE_SIZE, part(12, 4));
  copy_field(c.time, COOKIE_DATE_SIZE, part(17, 8));
  int32_t day = std::atoi(c.day);
  // A cookie with an unreadable date is kept, but as transient, so cookie_Save leaves it out.
  if (!cookie_MonthNumber(c.month) || day < 1 || day > 31) {
    c.year[0] = c.month[0] = c.day[0] = c.time[0] = 0;
    c.transient = 1;
    cookie_Store(&c);
    return;
  }
  PLAT_LOCAL_TIME t{};
  if (!now(&t)) return;
  // An expiry equal to the current second already counts as past here, while cookie_Load still
  // keeps such a cookie.
  if (compare_received(c, t) > 0)
    cookie_Store(&c);
  else
    cookie_Remove(&c);
}

void cookie_Load() {
  g_jar.clear();
  int32_t file = plat_FileOpen(COOKIE_FILE, PLAT_FILE_READ);
  if (file < 0) return;
  std::string text;
  char chunk[4096];
  for (;;) {
    int32_t n = plat_FileRead(file, chunk, sizeof(chunk));
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  plat_FileClose(file);
  PLAT_LOCAL_TIME t{};
  // Without the time no expiry can be judged, so the jar stays empty.
  if (!now(&t)) return;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    COOKIE c;
    if (!read_line(line, &c)) continue;
    if (compare_expiry(c, t) < 0) continue;
    c.transient = 0;
    if (!append(c)) return;
  }
}

void cookie_Save() {
  std::string text;
  for (const COOKIE& c : g_jar) {
    if (c.transient) continue;
    // The order of the words must match the one read_line expects.
    text += std::string(c.name) + ' ' + c.value + ' ' + c.day + ' ' + c.month + ' ' + c.year + ' ' + c.time + ' ' +
            c.host + ' ' + c.path + '\n';
  }
  // Deleting the file keeps cookies saved earlier from returning at the next load.
  if (text.empty()) {
    plat_FileDelete(COOKIE_FILE);
    return;
  }
  plat_FileReplace(COOKIE_FILE, text.data(), static_cast<int32_t>(text.size()), true);
}

int32_t cookie_Count() { return static_cast<int32_t>(g_jar.size()); }

// The pointer goes into the jar's own storage, so storing, removing or loading cookies can
// invalidate it.
const COOKIE* cookie_At(int32_t index) {
  return index >= 0 && index < cookie_Count() ? &g_jar[static_cast<size_t>(index)] : nullptr;
}
