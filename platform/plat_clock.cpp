// The wall clock through the C library; under the virtual clock a fixed day that its time moves on.
#include "platform/plat_clock.h"

#include <ctime>

#include "platform/plat_timer.h"

namespace {

// The virtual clock's midnight: a run on it shows the same date and time whenever it runs.
constexpr std::time_t kVirtualDay = 930787200;    // the first of July 1999, 00:00 UTC
constexpr std::time_t kVirtualStart = 12 * 3600;  // it starts at noon

bool clock_parts(PLAT_LOCAL_TIME* out, bool universal) {
  if (!out) return false;
  std::tm parts{};
  if (plat_ClockIsVirtual()) {
    std::time_t now = kVirtualDay + kVirtualStart + static_cast<std::time_t>(plat_TimeGetTime() / 1000);
    if (!gmtime_r(&now, &parts)) return false;
  } else {
    std::time_t now = std::time(nullptr);
    if (!(universal ? gmtime_r(&now, &parts) : localtime_r(&now, &parts))) return false;
  }
  out->year = parts.tm_year + 1900;
  out->month = parts.tm_mon + 1;
  out->day = parts.tm_mday;
  out->hour = parts.tm_hour;
  out->minute = parts.tm_min;
  out->second = parts.tm_sec;
  out->weekday = parts.tm_wday;
  return true;
}

}  // namespace

bool plat_LocalTime(PLAT_LOCAL_TIME* out) { return clock_parts(out, false); }

bool plat_UtcTime(PLAT_LOCAL_TIME* out) { return clock_parts(out, true); }
