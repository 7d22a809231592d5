// The wall clock: the local date and time, and the same in universal time.
#pragma once
#include <cstdint>

struct PLAT_LOCAL_TIME {
  int32_t year;   // with century
  int32_t month;  // 1-12
  int32_t day;    // 1-31
  int32_t hour;   // 0-23
  int32_t minute;
  int32_t second;
  int32_t weekday;  // 0-6, Sunday 0
};

// The local time now; false when the system cannot tell it. While the virtual clock is selected
// (plat_timer.h), the first of July 1999 from noon on, moved on by the virtual time.
bool plat_LocalTime(PLAT_LOCAL_TIME* out);
// The universal time (UTC) now, in the same fields; under the virtual clock the same day and time
// as plat_LocalTime.
bool plat_UtcTime(PLAT_LOCAL_TIME* out);
