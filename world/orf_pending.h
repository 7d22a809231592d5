// Stand-in until the start-up module brings the fatal boxes.
#pragma once
#include <cstdint>

// The can't-load report: a box naming the caller and the item, then the program ends.
[[noreturn]] void app_CantLoadBox(const char* caller, const char* item);
