// The companions' text: faces of the system's font folders through FreeType, or a fixed-metrics font for tests.
#pragma once
#include <cstdint>

#include "platform/desk/desk_surface.h"

// The style bits of a font.
enum : int32_t {
  DESK_BOLD = 1,
  DESK_ITALIC = 2,
  DESK_UNDERLINE = 4,
  DESK_STRIKEOUT = 8,
};

// Pixels per inch of the companions' device, both ways.
constexpr int32_t DESK_PIXELS_PER_INCH = 96;

struct DESK_FONT;

// What a font measures: the cell's height (ascent plus descent), the leading outside it, and
// the average character width.
struct DESK_FONT_METRICS {
  int32_t height;
  int32_t ascent;
  int32_t external_leading;
  int32_t average_width;
  int32_t em_pixels;  // the character height the font was made with
};

// A font of the face ("Times New Roman", "MS Sans Serif"; others fall back to the serif face)
// whose characters are em_pixels high, with the style bits; null when no face file is found.
DESK_FONT* desk_FontCreate(const char* face, int32_t em_pixels, int32_t style);
void desk_FontFree(DESK_FONT* font);
void desk_FontGetMetrics(const DESK_FONT* font, DESK_FONT_METRICS* metrics);
// The width of length bytes of text (the sum of the glyphs' advances) and the font's height.
void desk_TextExtent(const DESK_FONT* font, const char* text, int32_t length, int32_t* width, int32_t* height);
// Draws the text with its cell's top left at (x, y), in 0x00BBGGRR, clipped to the surface;
// underline and strike-out are drawn as lines.
void desk_DrawText(DESK_SURFACE* target, const DESK_FONT* font, int32_t x, int32_t y, const char* text, int32_t length,
                   uint32_t colour);

// Tests: non-zero width makes every later font a fixed one, each glyph width pixels wide (one
// more when bold) and the font em_pixels high with no leading, drawn as filled cells; 0 goes
// back to the faces.
void desk_FontUseFixed(int32_t width);
