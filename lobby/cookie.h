// The lobby browser's cookie jar: cookies set by the service's server, sent back, kept on disk.
#pragma once
#include <cstdint>

#include "platform/plat_clock.h"

constexpr int32_t COOKIE_NAME_SIZE = 512;
constexpr int32_t COOKIE_VALUE_SIZE = 4096;
constexpr int32_t COOKIE_DATE_SIZE = 128;
constexpr int32_t COOKIE_HOST_SIZE = 512;
constexpr int32_t COOKIE_PATH_SIZE = 512;
// The jar's file in the current directory.
constexpr const char* COOKIE_FILE = "ob_pinfo.dat";

// One cookie; every text field is terminated within its size.
struct COOKIE {
  char name[COOKIE_NAME_SIZE];
  char value[COOKIE_VALUE_SIZE];
  char year[COOKIE_DATE_SIZE];   // "1998"
  char month[COOKIE_DATE_SIZE];  // "JAN" ... "DEC"
  char day[COOKIE_DATE_SIZE];    // "09"
  char time[COOKIE_DATE_SIZE];   // "11:00:00"
  char host[COOKIE_HOST_SIZE];   // upper-cased
  char path[COOKIE_PATH_SIZE];   // always "\"
  int32_t transient;             // 1: kept for this run only
};

// The clock the jar compares expiry dates with (null: the universal time now, since cookie
// dates are given in universal time).
typedef bool (*COOKIE_CLOCK)(PLAT_LOCAL_TIME* out);
void cookie_SetClock(COOKIE_CLOCK clock);

// Empties the jar and reads the file: lines of eight words, those expired before now dropped.
void cookie_Load();
// Writes the persistent cookies to the file as a whole (owner-only); with none the file is deleted.
void cookie_Save();
// Looks at the first Set-Cookie line of the response's header (the text before the first
// empty line, within size bytes) and stores, replaces or removes one cookie of the host.
void cookie_ParseSetCookie(const char* host, const char* response, int32_t size);
// Overwrites the cookie of the same host, path and name, else appends it.
void cookie_Store(const COOKIE* cookie);
// Removes the cookie of the same host, path and name (the last one takes its place).
void cookie_Remove(const COOKIE* cookie);
// "\r\nCookie: name=value" of the first cookie of the host (compared upper-cased), or empty,
// within size bytes of out.
void cookie_RequestHeader(const char* host, char* out, int32_t size);
// 1 for "JAN" ... 12 for "DEC", 0 for anything else.
int32_t cookie_MonthNumber(const char* text);
// The jar's cookies in order, for the tests and the browser's own use.
int32_t cookie_Count();
const COOKIE* cookie_At(int32_t index);
