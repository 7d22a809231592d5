// The rasteriser's current lookup tables, chosen by the palette and colour modules.
#include "graphics/rast_tables.h"

#include "graphics/gfx_colour.h"
#include "graphics/pal.h"
#include "graphics/rast.h"

_RAST_TABLES rast_Tables = {nullptr, gfx_PaletteLookup, gfx_LightTable16};

void rast_UseTables(_SHADE_TABLE* shade8, const uint32_t* palette16, const uint16_t* shade16) {
  if (shade8) {
    rast_Tables.shade8 = shade8;
    rast_SetShadeTable8(&shade8->rows[0][0]);
    rast_SetTranslucencyTable8(&shade8->rows[0][0]);
  }
  rast_Tables.palette16 = palette16;
  rast_Tables.shade16 = shade16;
  rast_SetPaletteTable16(palette16);
  rast_SetShadeTable16(shade16);
}

void rast_UseColourTables() {
  rast_SetTranslucencyTable16(&gfx_ShadeTables16[0][0]);
  rast_SetIntensityRamp16(gfx_GreenTable);
  rast_SetBlendMask16(gfx_PixelFormat.pair_mask & 0xFFFF);
  rast_UseTables(nullptr, rast_Tables.palette16, rast_Tables.shade16);
}
