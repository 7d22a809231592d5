// Dates of the E-library: the local time split into words, and its text.
#pragma once
#include <cstdint>

// Seven words: month 1-12, day, year with century, hour 0-23, minute, second, weekday 0-6 (Sunday 0).
struct _EDATE {
  int32_t month;
  int32_t day;
  int32_t year;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t weekday;
};

// The local time into the given outputs (each may be null).
void edate_SplitNow(int32_t* month, int32_t* day, int32_t* year, int32_t* hour, int32_t* minute, int32_t* second,
                    int32_t* weekday);
void edate_GetNow(_EDATE* record);
// "Sun Jan 05, 1998 12:05:00a" (without the weekday when it is outside 0-6) into text,
// at most size - 1 characters.
void edate_Format(char* text, int32_t size, const _EDATE* record);
