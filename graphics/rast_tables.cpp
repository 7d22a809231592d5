// The rasteriser's current lookup tables.
#include "graphics/rast_tables.h"

#include "graphics/gfx_colour.h"

_RAST_TABLES rast_Tables = {nullptr, gfx_PaletteLookup, gfx_LightTable16};
