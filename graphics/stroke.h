// The stroke font: glyphs as line strokes on a 15 x 15 grid, scaled and rotated once per
// setting, drawn straight into the view or through the bilinear warp.
#pragma once
#include <cstdint>

// Flags of gfx_DrawStrokeText.
constexpr int32_t STROKE_START_AT_X = 0x1;
constexpr int32_t STROKE_END_AT_X = 0x2;
constexpr int32_t STROKE_HALF_LINE_DOWN = 0x4;
constexpr int32_t STROKE_HALF_LINE_UP = 0x8;
constexpr int32_t STROKE_COLUMN = 0x10;
constexpr int32_t STROKE_WARPED = 0x8000;

// Glyph width and height in pen units (1/128 pixel); angle a binary angle (0x2000000 a turn).
void gfx_SetStrokeFont(int32_t reserved, int32_t width, int32_t height, int32_t angle);
// Draws text with the pen at (x, y) in 1/128 pixel.
void gfx_DrawStrokeText(const char* text, int32_t x, int32_t y, int32_t colour, int32_t flags);

// The stroke list of a code: pairs of grid point numbers ended by a single 0.
const uint8_t* stroke_Glyph(uint8_t code);
// A grid point in 1/256 pixel relative to the pen (point 0: the advance).
void stroke_GridPoint(int32_t point, int32_t* x, int32_t* y);
