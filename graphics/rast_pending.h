// Temporary stand-in for the palette module's current 8-bit shade table, which the terrain
// triangle entries hand to the rasteriser, until the palette module provides it.
#pragma once
#include <cstdint>

// The current 8-bit shade table (32 rows of 256), null until one is built.
extern const uint8_t* rast_PendingCurrentShadeTable;
