// Font sheets: loading, the glyph table read from the sheet's markers, measuring and the
// text-block layout.
#include "graphics/gfx_font.h"

#include <cstring>

#include "graphics/draw.h"
#include "shell/mem.h"

namespace {

// Each band starts 16 codes after the one before, so 16 bands cover the 256 codes.
constexpr int32_t kMaxBands = 16;

// The advance of code c as measured: an absent glyph counts with width 0.
int32_t measured_advance(const _FONT* font, uint8_t c) {
  const _FONT_ENTRY& e = font->glyphs[c];
  return (e.present ? e.width : 0) + 1 - font->spacing;
}

// Has to hold before measured_advance is called, which reads the glyph table without a check.
bool measurable(const _FONT* font) { return font && font->glyphs && font->sheet; }

}  // namespace

bool gfx_BuildFontTable(_FONT* font) {
  // Glyph positions and widths are stored in 16 bits, hence the upper limit on the sheet's size.
  if (!font || !font->sheet || font->width < 1 || font->height < 1 || font->width > 0xFFFF || font->height > 0xFFFF)
    return false;
  // A table left from an earlier build is used again, so it must have room for 256 entries.
  if (!font->glyphs) {
    font->glyphs = static_cast<_FONT_ENTRY*>(mem_Alloc(256 * sizeof(_FONT_ENTRY), 4, 0, "font entry table"));
    if (!font->glyphs) return false;
  }
  std::memset(font->glyphs, 0, 256 * sizeof(_FONT_ENTRY));
  font->spacing = 0;
  font->glyph_count = 0;
  font->baseline = 0;
  const int32_t w = font->width, h = font->height;
  uint8_t* sheet = font->sheet;
  int32_t start = 0, count = 0;
  for (int32_t band = 0; band < kMaxBands && start < h; ++band) {
    // Only column 0 is searched for the end marker 1; without one the band runs to the bottom of
    // the sheet.
    int32_t end = start;
    while (end < h && sheet[static_cast<intptr_t>(end) * w] != 1) ++end;
    const int32_t rows = end - start;
    int32_t code = band * 16, run = -1;
    for (int32_t x = 0; x < w; ++x) {
      bool marked = false;
      // The whole column is read even once it is marked, since later rows may hold markers to
      // clear or spacing pixels to count.
      for (int32_t r = 0; r < rows; ++r) {
        uint8_t& p = sheet[static_cast<intptr_t>(start + r) * w + x];
        if (p == 3) {
          marked = true;
          p = 0;
        } else if (p >= 8) {
          marked = true;
        } else if (p == 2) {
          font->baseline = static_cast<int16_t>(r);
          p = 0;
        } else if (p == 4) {
          ++font->spacing;
        }
      }
      if (marked && run < 0) run = x;
      // A glyph is stored at the first unmarked column after it: marks in columns 4-6 close at x =
      // 7 with x 4 and width 3. A run that reaches the right edge is never closed, so a sheet
      // needs an empty column there.
      if (!marked && run >= 0) {
        // The last band starts at code 240, and a seventeenth glyph in it would fall outside the
        // table.
        if (code < 256) {
          _FONT_ENTRY& e = font->glyphs[code++];
          e = {static_cast<uint16_t>(run), static_cast<uint16_t>(x - run),
               static_cast<uint8_t>(rows > 255 ? 255 : rows), 1, static_cast<uint16_t>(start)};
          ++count;
        }
        run = -1;
      }
    }
    // Steps over the marker row and the row below it: a marker in row 6 puts the next band at row
    // 8.
    start = end + 2;
  }
  font->glyph_count = static_cast<uint8_t>(count > 255 ? 255 : count);
  font->built = 2;
  return true;
}

// Reloading frees the old sheet but keeps the glyph table for the next build. The record must
// therefore be zeroed or hold pointers from mem_Alloc's pools before the first call.
uint8_t* gfx_LoadFont(const char* name, _FONT* font, int32_t flags) {
  if (!font) return nullptr;
  if (font->sheet) mem_Free(font->sheet);
  font->sheet = nullptr;
  font->width = font->height = 0;
  font->built = 0;
  font->glyph_count = 0;
  // The sheet is scanned and converted a byte a pixel: a packed picture is no sheet.
  uint8_t* sheet = name ? static_cast<uint8_t*>(img_LoadUnpacked(name, 8)) : nullptr;
  if (!sheet) return nullptr;
  font->sheet = sheet;
  font->width = img_Info.width;
  font->height = img_Info.height;
  const int32_t count = font->width * font->height;
  // The build comes before remapping and greying because it reads markers and ink as raw pixel
  // values, which those steps may change.
  if ((flags & FONT_BUILD) && !gfx_BuildFontTable(font)) {
    gfx_FreeFont(font);
    return nullptr;
  }
  if (flags & FONT_REMAP) pal_RemapImage(sheet, count);
  if (flags & FONT_GREY) gfx_ImageToGrey(sheet, pal_ImagePalette, count);
  return sheet;
}

// Zeroing the record drops both pointers, so a second call frees nothing.
void gfx_FreeFont(_FONT* font) {
  if (!font) return;
  if (font->sheet) mem_Free(font->sheet);
  if (font->glyphs) mem_Free(font->glyphs);
  std::memset(font, 0, sizeof(*font));
}

int32_t gfx_MeasureString(const char* text, const _FONT* font) {
  if (!text || !measurable(font)) return 0;
  int32_t width = 0;
  for (const char* p = text; *p; ++p) {
    // A tilde and whatever character follows it take no width: with 3-pixel glyphs and spacing 0,
    // "~5AB" measures 8. A tilde at the very end is ignored.
    if (*p == '~') {
      if (!p[1]) break;
      ++p;
      continue;
    }
    // The cast keeps codes above 127 from becoming negative indices where char is signed.
    width += measured_advance(font, static_cast<uint8_t>(*p));
  }
  return width;
}

int32_t gfx_StringWidth(const char* text, const _FONT* font) { return gfx_MeasureString(text, font); }

int32_t gfx_CentredStringPos(const char* text, const _FONT* font) {
  return (draw_CurrentView.centre_x >> 7) - gfx_MeasureString(text, font) / 2;
}

int32_t gfx_CentreStringX(const char* text, const _FONT* font) { return gfx_CentredStringPos(text, font); }

// Wraps greedily, a word at a time, and never splits a word that is wider than the line. Unusable
// input leaves line_count at 0 and the buffer untouched.
void gfx_LayoutTextBlock(const char* text, const _FONT* font, _TEXT_BLOCK* block) {
  if (!block) return;
  block->line_count = 0;
  if (!text || !block->lines || block->capacity < 1 || !measurable(font)) return;
  char* out = block->lines;
  const int32_t room = block->capacity - 1;  // one byte stays for the final zero
  int32_t used = 0, lines = 1, line_width = 0;
  bool full = false;
  // Once the room is used up, further characters are dropped and the outer loop ends after the
  // current word.
  auto put = [&](char c) {
    if (used < room)
      out[used++] = c;
    else
      full = true;
  };
  const char* p = text;
  while (*p && !full) {
    const char* word = p;
    int32_t word_width = 0;
    bool carriage_return = false;
    while (*p) {
      if (*p == '\r') {
        carriage_return = true;
        break;
      }
      if (*p == '~' && p[1]) {
        p += 2;
        continue;
      }
      word_width += measured_advance(font, static_cast<uint8_t>(*p));
      // The blank belongs to the word before it, so its advance counts towards the line's width.
      if (*p++ == ' ') break;
    }
    const char* word_end = p;
    // The character after a carriage return is skipped as its line feed, whatever it is; a return
    // at the end of the text is skipped alone.
    if (carriage_return) p += p[1] ? 2 : 1;
    // With width 15 and advance 4, "ab " takes 12 and "cd" would make 20, so "cd" opens a new
    // line. A first word that is too wide leaves an empty first line.
    if (static_cast<int16_t>(line_width + word_width) > block->width) {
      ++lines;
      put('\0');
      line_width = word_width;
    } else {
      line_width += word_width;
    }
    // Colour codes are copied along with the text, though they added nothing to the width.
    for (const char* c = word; c < word_end; ++c) put(*c);
    if (carriage_return) {
      ++lines;
      put('\0');
      line_width = 0;
    }
  }
  out[used] = '\0';
  // A break may have been counted although its zero byte no longer fitted, so the lines are
  // counted again from the zeros stored: "ab ", a zero and "c" make 2.
  if (full) {
    // A text cut at the buffer's end keeps the lines that fit.
    lines = 1;
    for (int32_t i = 0; i < used; ++i) lines += out[i] == '\0';
  }
  block->line_count = static_cast<int16_t>(lines > 0x7FFF ? 0x7FFF : lines);
}
