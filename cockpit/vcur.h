// Stand-in: the virtual cockpit cursor's pictures, until the clickable cockpit module replaces them.
#pragma once
#include <cstdint>

// Loads the three cursor pictures; 0, or -1 when one cannot be loaded (none is kept then).
int32_t vcur_Create(const char* first, const char* second, const char* third);
void vcur_Free();
// The loaded pictures (8-bit indices), null while not created.
extern uint8_t* vcur_Pictures[3];
