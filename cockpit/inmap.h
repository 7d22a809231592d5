// Stand-in: the input map's event reset and inactive flag; the input maps and action dispatch (W2-15) replace it.
// The input map's event reset and inactive flag.
#pragma once
#include <cstdint>

// 1 while the program is not the active application.
extern int32_t inmap_Inactive;

void inmap_EventsReset();

// Loads and parses the input map table at start-up; frees it after the state loop.
void inmap_TextLoad();
void inmap_TextFree();
