// Drawing bitmap-font text into the current view: the glyph modes, colour codes, tab stops,
// shadows, background boxes and text blocks. Every glyph is clipped to the view.
#include <cstring>

#include "graphics/draw.h"
#include "graphics/gfx_font.h"

namespace {

// The text statics: the position, the colour value and the tab stops; the colour value is
// kept from one string to the next (text blocks reset it), the tab stops until the next step.
struct TextState {
  int32_t x = 0, y = 0;
  int32_t colour_value = 0;
  int32_t tab_stops[FONT_TAB_STOPS] = {};
};
TextState g_text;

// The pixel a glyph pixel p becomes, or -1 for none.
int32_t glyph_pixel(int32_t mode, uint8_t p, int32_t slot, int32_t bytes) {
  const int32_t value = g_text.colour_value;
  const _GFX_CONTEXT& c = gfx_Context;
  switch (mode) {
    case 0: return bytes == 1 ? p : static_cast<int32_t>(gfx_GlyphColours[p] & 0xFFFF);
    case 1: return static_cast<int32_t>(bytes == 1 ? c.colours[slot & 31].index : c.colours[slot & 31].pixel & 0xFFFF);
    case 2: return bytes == 1 ? p : -1;
    case 3: {
      int32_t i = p + value;
      if (i > 255) i = 255;
      return bytes == 1 ? i : static_cast<int32_t>(gfx_GlyphColours[i] & 0xFFFF);
    }
    case 4: {
      const _GFX_COLOUR& code = c.colours[c.colour_codes[(value >> 3) & 31] & 31];
      return static_cast<int32_t>(bytes == 1 ? code.index : code.pixel & 0xFFFF);
    }
    default: return -1;
  }
}

void draw_glyph(const _FONT* font, const _FONT_ENTRY& e, int32_t slot, int32_t mode) {
  const _SCREEN_VIEW& v = draw_CurrentView;
  const int32_t bytes = v.bytes;
  for (int32_t row = 0; row < e.height; ++row) {
    int32_t y = g_text.y + row;
    if (y < v.clip_y0 || y >= v.clip_y1) continue;
    const uint8_t* source = font->sheet + static_cast<intptr_t>(e.y + row) * font->width + e.x;
    uint8_t* line = v.pixels + static_cast<intptr_t>(y) * v.pitch;
    for (int32_t col = 0; col < e.width; ++col) {
      int32_t x = g_text.x + col;
      if (x < v.clip_x0 || x >= v.clip_x1 || !source[col]) continue;
      int32_t pixel = glyph_pixel(mode, source[col], slot, bytes);
      if (pixel < 0) continue;
      if (bytes == 1)
        line[x] = static_cast<uint8_t>(pixel);
      else
        reinterpret_cast<uint16_t*>(line)[x] = static_cast<uint16_t>(pixel);
    }
  }
}

bool drawable(const _FONT* font) {
  const _SCREEN_VIEW& v = draw_CurrentView;
  return font && font->sheet && font->glyphs && v.pixels && (v.bytes == 1 || v.bytes == 2);
}

void put_text(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode) {
  g_text.x = x;
  g_text.y = y;
  for (const char* p = text; *p; ++p) {
    if (*p == '~') {
      if (p[1] >= '0' && p[1] <= '9') g_text.colour_value = (*++p - '0') * 8;
      continue;
    }
    if (*p == '\t') {
      for (int32_t stop : g_text.tab_stops)
        if (stop > g_text.x) {
          g_text.x = stop;
          break;
        }
      continue;
    }
    uint8_t c = static_cast<uint8_t>(*p);
    const _FONT_ENTRY& e = font->glyphs[font->glyphs[c].present ? c : 0];
    draw_glyph(font, e, slot, mode);
    g_text.x += e.width + 1 - font->spacing;
  }
}

uint32_t slot_value(int32_t slot) {
  const _GFX_COLOUR& c = gfx_Context.colours[slot & 31];
  return draw_CurrentView.bytes == 1 ? c.index : c.pixel;
}

}  // namespace

void gfx_PutString(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode) {
  if (!text || !drawable(font)) return;
  put_text(text, font, x, y, slot, mode);
}

void gfx_DrawString(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode) {
  gfx_PutString(text, font, x, y, slot, mode);
}

void gfx_PutStringClipped(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode,
                          int32_t background, int32_t box) {
  if (!text || !drawable(font)) return;
  const _SCREEN_VIEW& v = draw_CurrentView;
  const int32_t height = font->glyphs[0].height;
  const int32_t width = gfx_MeasureString(text, font);
  // Whole strings at or past the bottom or right edge, or ending above the top or left of
  // the left edge, are rejected; one ending on those edges still shows its box there.
  if (y >= v.clip_y1 || y + height < v.clip_y0 || x >= v.clip_x1 || x + width < v.clip_x0) return;
  if (box) {
    uint8_t* keep = gfx_Context.destination;
    int32_t keep_pitch = gfx_Context.destination_pitch;
    draw_SetBlitDest(v.pixels, v.pitch / v.bytes);
    draw_FillRect(x - 1, y - 1, width + 3, height + 2, slot_value(background));
    draw_SetBlitDest(keep, keep_pitch);
  }
  put_text(text, font, x, y, slot, mode);
}

void gfx_DrawStringBoxed(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode,
                         int32_t background) {
  gfx_PutStringClipped(text, font, x, y, slot, mode, background & 0xFF, (background >> 8) & 0xFF);
}

void gfx_DrawStringShadowed(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode) {
  // The shadow pass reads the same colour codes; the text starts from the value it had.
  int32_t value = g_text.colour_value;
  gfx_PutString(text, font, x + 1, y + 1, gfx_Context.colour_codes[10], 1);
  g_text.colour_value = value;
  gfx_PutString(text, font, x, y, slot, mode);
}

void gfx_DrawStringBoxedShadowed(const char* text, const _FONT* font, int32_t x, int32_t y, int32_t slot, int32_t mode,
                                 int32_t background) {
  int32_t value = g_text.colour_value;
  gfx_DrawStringBoxed(text, font, x + 1, y + 1, gfx_Context.colour_codes[10], 1, background);
  g_text.colour_value = value;
  gfx_DrawStringBoxed(text, font, x, y, slot, mode, background);
}

void gfx_SetTabStep(int32_t step) {
  for (int32_t k = 1; k <= FONT_TAB_STOPS; ++k) g_text.tab_stops[k - 1] = k * step;
}

void gfx_DrawTextBlock(const _TEXT_BLOCK* block, const _FONT* font, int32_t slot, int32_t mode, int32_t first,
                       int32_t count) {
  if (!block || !block->lines || block->capacity < 1 || !drawable(font)) return;
  g_text.colour_value = 0;
  const char* p = block->lines;
  const char* end = block->lines + block->capacity;
  // Moves past one line; null when the buffer ends first.
  auto next_line = [end](const char* line) -> const char* {
    const void* zero = std::memchr(line, 0, static_cast<size_t>(end - line));
    return zero ? static_cast<const char*>(zero) + 1 : nullptr;
  };
  if (first < 0) first = 0;
  for (int32_t i = 0; i < first && p && p < end; ++i) p = next_line(p);
  int32_t left = block->line_count - first;
  if (count > 0 && count < left) left = count;
  int32_t y = block->y;
  for (int32_t i = 0; i < left && p && p < end; ++i) {
    if (!std::memchr(p, 0, static_cast<size_t>(end - p))) break;
    if (*p) gfx_PutString(p, font, block->x, y, slot, mode);
    y += block->line_spacing;
    p = next_line(p);
  }
}

int32_t gfx_TextColourValue() { return g_text.colour_value; }
void gfx_SetTextColourValue(int32_t value) { g_text.colour_value = value; }
