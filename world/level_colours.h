// Stand-in: the level's interface colour slots (level_SetPaletteColours), until level loading lands.
#pragma once

// Applies the current palette's colour tables and defines the fixed interface colour slots.
void level_SetPaletteColours();
