// Bitmap fonts: font sheets turned into glyph tables, measuring and laying out text, and
// drawing strings with colour codes, tab stops, shadows and background boxes.
#pragma once
#include <cstdint>

// One glyph of a sheet, indexed by its character code.
struct _FONT_ENTRY {
  uint16_t x;  // column of the glyph on the sheet
  uint16_t width;
  uint8_t height;   // the band's height
  uint8_t present;  // 1 for a glyph found
  uint16_t y;       // row of the band's top
};

struct _FONT {
  uint8_t* sheet;         // 8-bit pixels ("PCX Image" block), null when not loaded
  _FONT_ENTRY* glyphs;    // "font entry table": 256 entries
  int32_t width, height;  // of the sheet
  int32_t spacing;        // pixels of value 4 on the sheet; advance = width + 1 - spacing
  uint8_t built;          // 2 when the glyph table has been built
  uint8_t glyph_count;
  int16_t baseline;  // row within a band of the last baseline marker
};

// A laid-out text: lines one after another, each ended by a zero byte.
struct _TEXT_BLOCK {
  char* lines;
  int16_t width;  // pixel width of a line
  int16_t line_count;
  int16_t x, y;
  int16_t line_spacing;
  int32_t capacity;  // bytes of the line buffer; the layout never writes past it
};

// Flags of gfx_LoadFont.
constexpr int32_t FONT_REMAP = 0x1;
constexpr int32_t FONT_BUILD = 0x2;
constexpr int32_t FONT_GREY = 0x8;
constexpr int32_t FONT_TAB_STOPS = 80;

// Loads a sheet; answers its pixels, or null (the font then has no sheet and draws nothing).
uint8_t* gfx_LoadFont(const char* name, _FONT* font, int32_t flags);
// Frees the font's sheet and glyph table.
void gfx_FreeFont(_FONT* font);
// Builds the glyph table from the font's sheet (markers cleared as they are read); false
// when the font has no sheet or no table can be had.
bool gfx_BuildFontTable(_FONT* font);

void gfx_PutString(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode);
void gfx_DrawString(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode);
void gfx_PutStringClipped(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode,
                          int32_t background, int32_t box);
// background: the background slot in bits 0-7 and the box flag in bits 8-15.
void gfx_DrawStringBoxed(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode,
                         int32_t background);
void gfx_DrawStringShadowed(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode);
void gfx_DrawStringBoxedShadowed(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode,
                                 int32_t background);
int32_t gfx_MeasureString(const char* text, const _FONT* font);
int32_t gfx_StringWidth(const char* text, const _FONT* font);
int32_t gfx_CentredStringPos(const char* text, const _FONT* font);
int32_t gfx_CentreStringX(const char* text, const _FONT* font);
void gfx_SetTabStep(int32_t step);
void gfx_LayoutTextBlock(const char* text, const _FONT* font, _TEXT_BLOCK* block);
void gfx_DrawTextBlock(const _TEXT_BLOCK* block, const _FONT* font, int32_t slot, int32_t mode, int32_t first,
                       int32_t count);

// The text colour value that "~n" sets (n x 8); kept from one string to the next.
int32_t gfx_TextColourValue();
void gfx_SetTextColourValue(int32_t value);
