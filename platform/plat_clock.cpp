// The wall clock through the C library.
#include "platform/plat_clock.h"

#include <ctime>

bool plat_LocalTime(PLAT_LOCAL_TIME* out) {
  if (!out) return false;
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (!localtime_r(&now, &parts)) return false;
  out->year = parts.tm_year + 1900;
  out->month = parts.tm_mon + 1;
  out->day = parts.tm_mday;
  out->hour = parts.tm_hour;
  out->minute = parts.tm_min;
  out->second = parts.tm_sec;
  out->weekday = parts.tm_wday;
  return true;
}
