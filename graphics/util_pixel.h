// One clipped pixel write and the tint of the drawing area toward a colour.
#pragma once
#include <cstdint>

// Writes colour at (x, y) of the current drawing target when inside its clip rectangle.
void util_PlotBytePixel(int32_t x, int32_t y, uint8_t colour);
// Blends every 16-bit pixel of the current clip rectangle toward (red, green, blue);
// strength 255 replaces them with the colour, 0 leaves them nearly unchanged.
void util_TintViewport(int32_t red, int32_t green, int32_t blue, int32_t strength);
