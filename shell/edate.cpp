// Dates of the E-library.
#include "shell/edate.h"

#include <cstdio>

#include "platform/plat_clock.h"

namespace {
// Takes the local time from the platform, hands it out as separate words or as an _EDATE, and
// turns such a record into English text with a 12-hour clock. edate_GetNow fills its record
// through edate_SplitNow, from a single reading of the clock. The name tables are indexed by the
// weekday, with Sunday as 0, and by the month less one.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

void edate_SplitNow(int32_t* month, int32_t* day, int32_t* year, int32_t* hour, int32_t* minute, int32_t* second,
                    int32_t* weekday) {
  PLAT_LOCAL_TIME now{};
  plat_LocalTime(&now);
  if (month) *month = now.month;
  if (day) *day = now.day;
  if (year) *year = now.year;
  if (hour) *hour = now.hour;
  if (minute) *minute = now.minute;
  if (second) *second = now.second;
  if (weekday) *weekday = now.weekday;
}

void edate_GetNow(_EDATE* r) {
  if (!r) return;
  edate_SplitNow(&r->month, &r->day, &r->year, &r->hour, &r->minute, &r->second, &r->weekday);
}

void edate_Format(char* text, int32_t size, const _EDATE* r) {
  if (!text || size <= 0) return;
  if (!r) {
    text[0] = 0;
    return;
  }
  // The month is clamped to the table, so 0 prints as Jan and 13 as Dec.
  int32_t m = r->month - 1;
  if (m < 0) m = 0;
  if (m > 11) m = 11;
  long hour = r->hour;
  // Chosen before the hour is changed: 0 becomes 12 with a, 12 stays 12 with p, and 15 becomes 3
  // with p, printed as 03.
  const char* suffix = hour < 12 ? "a" : "p";
  if (hour == 0)
    hour = 12;
  else if (hour > 12)
    hour -= 12;
  size_t n = static_cast<size_t>(size);
  if (r->weekday >= 0 && r->weekday <= 6)
    std::snprintf(text, n, "%s %s %2.2ld, %4.4ld %2.2ld:%2.2ld:%2.2ld%s", kDays[r->weekday], kMonths[m],
                  static_cast<long>(r->day), static_cast<long>(r->year), hour, static_cast<long>(r->minute),
                  static_cast<long>(r->second), suffix);
  else
    std::snprintf(text, n, "%s %2.2ld, %4.4ld %2.2ld:%2.2ld:%2.2ld%s", kMonths[m], static_cast<long>(r->day),
                  static_cast<long>(r->year), hour, static_cast<long>(r->minute), static_cast<long>(r->second), suffix);
}
