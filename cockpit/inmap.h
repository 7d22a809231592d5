// The input map's event reset and inactive flag.
#pragma once
#include <cstdint>

// 1 while the program is not the active application.
extern int32_t inmap_Inactive;

void inmap_EventsReset();
