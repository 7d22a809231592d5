// Stand-ins until the start-up module brings the fatal boxes and the command line's time of day.
#pragma once
#include <cstdint>

// The can't-load report: a box naming the caller and the item, then the program ends.
[[noreturn]] void app_CantLoadBox(const char* caller, const char* item);

// The time of day named on the command line (-1 = the mission's own; 0 day ... 4 sunset).
extern int32_t orf_CommandTimeOfDay;
