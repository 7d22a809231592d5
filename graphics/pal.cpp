// Palettes. The palette tables arrive with the palette module; until then there is nothing
// to clear or set up.
#include "graphics/pal.h"

void pal_ClearImagePalette() {}
void pal_Init() {}
