// Palettes: the image palette and the palette module's start.
#pragma once

void pal_ClearImagePalette();
void pal_Init();
