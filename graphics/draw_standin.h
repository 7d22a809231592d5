// Records and tables of the palette, pixel-format, picture and triangle modules that the
// 2-D drawing and the fonts read, kept here until those modules arrive (same names, same
// shapes), so that the drawing code does not change when they do.
#pragma once
#include <cstdint>

// 32 rows of 256 palette indices: the 8-bit shade table.
struct _SHADE_TABLE {
  uint8_t rows[32][256];
};

// The gamma pair and the other shared colour tables.
struct _PAL_CONSTANTS {
  int32_t decode[256];   // D[i] = round(255 (i / 255)^1.5)
  int32_t encode[512];   // E[i] = round(255 (i / 255)^(1 / 1.5)); 256-511 are 255
  int32_t squares[511];  // squares[d + 255] = d x d
  int32_t bend[256];     // round(sqrt(255 i) - i)
};
const _PAL_CONSTANTS& pal_Constants();

extern uint8_t pal_CurrentPalette[768];
// The palette of the last picture read.
extern uint8_t pal_ImagePalette[768];
int32_t pal_NearestColour(int32_t red, int32_t green, int32_t blue);
// Remaps pixels from the last picture's palette to the current one (nothing until the
// palette module arrives).
void pal_RemapImage(uint8_t* pixels, int32_t count);

// The 16-bit pixel of a colour in the display's format (5-6-5 until the pixel-format module
// arrives).
uint16_t gfx_RgbToPixel16(int32_t red, int32_t green, int32_t blue);
// Pixels of text in 16-bit targets.
extern uint32_t gfx_GlyphColours[256];
// Per row, what a pixel's low byte (low word) and high byte (high word) contribute to its shade.
extern uint32_t gfx_ShadeTables16[32][256];
// Display pixel parts of a 5-5-5 pixel's low byte [0] and high byte [1].
extern uint32_t gfx_Convert555[2][256];

// The rasteriser's current tables.
struct _RAST_TABLES {
  _SHADE_TABLE* shade8;       // the 8-bit shade table
  const uint32_t* palette16;  // palette index to 16-bit pixel
  const uint16_t* shade16;    // rows of 256 16-bit pixels
};
extern _RAST_TABLES rast_Tables;

// The picture loader's result fields (width and height of the last picture read).
struct _IMAGE_INFO {
  int32_t width, height;
};
extern _IMAGE_INFO img_Info;
// Loads a picture as 8-bit indices in a "PCX Image" block; null until the picture module
// arrives.
void* img_LoadImage8(const char* name);
void* Pcx_loadimage(const char* name, int32_t bits);
void img_SetColourMasks(uint32_t red, uint32_t green, uint32_t blue);
