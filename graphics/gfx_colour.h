// The display's pixel format, packing colours into pixels, and the 16-bit colour lookup tables.
#pragma once
#include <cstdint>

// One colour channel of the display's pixels.
struct _PIXEL_CHANNEL {
  int32_t width;    // mask bits
  int32_t shift;    // position of the lowest mask bit
  int32_t maximum;  // mask >> shift
  uint32_t mask;
  uint32_t three_quarter;  // ((maximum + 1) / 4 x 3) << shift
  int32_t which;           // 0 red, 1 green, 2 blue
};

// The pixel format: the channels sorted by position, and the masks of the two-pixel averages.
struct _PIXEL_FORMAT {
  _PIXEL_CHANNEL top, middle, low;
  uint32_t pair_mask;      // bits whose next lower bit is in the same mask, in both halves
  uint32_t second_mask;    // bits whose two next lower bits are in the same mask
  uint32_t three_quarter;  // the three three-quarter values together
};

// Rows of the 16-bit light tables the rasteriser may address; rows 32-63 repeat row 31.
constexpr int32_t GFX_LIGHT_ROWS = 64;
constexpr int32_t GFX_LEVELS = 32;

extern _PIXEL_FORMAT gfx_PixelFormat;
// Pixel of current palette entry i (high half 0).
extern uint32_t gfx_PaletteLookup[256];
// Pixels of text in 16-bit targets: the palette's pixels, or a ramp.
extern uint32_t gfx_GlyphColours[256];
// 32 levels of the current palette (64 addressable rows).
extern uint16_t gfx_LightTable16[GFX_LIGHT_ROWS * 256];
// Per row, what a pixel's low byte (low word) and high byte (high word) contribute to its shade.
extern uint32_t gfx_ShadeTables16[GFX_LEVELS][256];
// Pixel of (0, E[i], 0).
extern uint32_t gfx_GreenTable[256];
// Display pixel parts of a 5-5-5 pixel's low byte [0] and high byte [1].
extern uint32_t gfx_Convert555[2][256];

// Derives the pixel format from the back end's channel masks; nothing when the red mask is 0.
void gfx_InitPixelFormat();
// The same from given masks (the back end's, or 5-6-5 when the plug-in starts).
void gfx_SetPixelFormat(uint32_t red, uint32_t green, uint32_t blue);
// Pixel format, then every table above from pal_CurrentPalette.
void gfx_RebuildColourTables();

uint16_t gfx_RgbToPixel16(int32_t red, int32_t green, int32_t blue);
// The palette module's scratch colour as a pixel.
uint16_t gfx_PackScratchColour();

void gfx_SetLightColour(int32_t red, int32_t green, int32_t blue);
void gfx_SetHazeColour(int32_t red, int32_t green, int32_t blue);
// Make the decoded light or haze colour the blend target of the 32-level builder.
void gfx_SelectLightTarget();
void gfx_SelectHazeTarget();

// 256 pixels of a 768-byte palette (high halves 0).
void gfx_BuildPaletteLookup(const uint8_t* palette, uint32_t* table);
// 32 levels of 256 pixels: dark to full, then full towards the blend target; the table has
// GFX_LIGHT_ROWS rows, those past 31 repeating row 31.
void gfx_BuildLevelTable(const uint8_t* palette, uint16_t* table);

// Fills the glyph colour table with a gamma ramp from colour 1 (entry 0) to colour 0 (entry 255).
void gfx_SetTextColourRamp(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1);
