// The lookup tables the software rasteriser draws with, chosen by the palette and colour modules.
#pragma once
#include <cstdint>

struct _SHADE_TABLE;

// The rasteriser's current tables; the 16-bit ones start as the colour module's standard
// tables and follow the current palette reference.
struct _RAST_TABLES {
  _SHADE_TABLE* shade8;       // the 8-bit shade table
  const uint32_t* palette16;  // palette index to 16-bit pixel (low halves)
  const uint16_t* shade16;    // rows of 256 16-bit pixels, 64 rows addressable
};
extern _RAST_TABLES rast_Tables;
