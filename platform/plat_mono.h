// The monochrome text page: 80 x 25 cells kept by the layer and written out for a developer to watch.
#pragma once
#include <cstdint>

constexpr int32_t PLAT_MONO_PAGE_BYTES = 4000;

// The page (character and attribute byte per cell), or null when it cannot be kept.
uint8_t* plat_MonoMap();
void plat_MonoUnmap();
// Writes the page out as 25 lines of text: to the terminal or file named by the
// environment word ZPH_MONO, else to "MONO.TXT" in the current directory.
void plat_MonoShow();
