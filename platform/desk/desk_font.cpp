// Fonts: Liberation faces found in the system's font folders and measured and drawn with FreeType.
#include "platform/desk/desk_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Finds a Liberation face file, opens it with FreeType and measures and draws single-byte text
// with it, or stands in a fixed-width font of filled cells. A font without a face is a fixed one,
// and measuring and drawing both branch on that. desk_FontCreate fills in the metrics once, and
// later calls only read them. Text is drawn from a pen that moves by the same rounded advances
// that desk_TextExtent adds up, so drawn and measured widths agree. The FreeType library and the
// fixed width are shared by all fonts and unguarded by a lock.
struct DESK_FONT {
  FT_Face face;  // null for the fixed font
  int32_t style;
  int32_t em_pixels;
  int32_t fixed_width;
  DESK_FONT_METRICS metrics;
};

namespace {

FT_Library library = nullptr;
int32_t fixed_width = 0;

// The folders searched for face files, in order.
std::string font_file(const char* file) {
  // The last two entries stay empty when HOME is not set, and the loop skips them.
  std::string folders[4] = {"/usr/share/fonts", "/usr/local/share/fonts", "", ""};
  if (const char* home = std::getenv("HOME")) {
    folders[2] = std::string(home) + "/.local/share/fonts";
    folders[3] = std::string(home) + "/.fonts";
  }
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    // With an error code the iterator reports a missing or unreadable folder instead of throwing;
    // the inner loop then ends and the search goes on with the next folder.
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                     error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().filename() == file) return it->path().string();
    }
  }
  return {};
}

// The Liberation file standing for the face in the style.
std::string face_file(const char* face, int32_t style) {
  // The comparison ignores case, and any other name, even an empty one, gets the serif family.
  const char* family = strcasecmp(face, "MS Sans Serif") == 0 ? "LiberationSans" : "LiberationSerif";
  const char* variant = "Regular";
  if ((style & DESK_BOLD) && (style & DESK_ITALIC)) {
    variant = "BoldItalic";
  } else if (style & DESK_BOLD) {
    variant = "Bold";
  } else if (style & DESK_ITALIC) {
    variant = "Italic";
  }
  return font_file((std::string(family) + "-" + variant + ".ttf").c_str());
}

// Turns FreeType's 26.6 fixed-point value (64 units a pixel) into whole pixels, rounded up: 912
// units are 14.25 pixels, and (912 + 63) >> 6 gives 15.
int32_t ceil26(FT_Pos value) { return static_cast<int32_t>((value + 63) >> 6); }

int32_t glyph_advance(const DESK_FONT* font, unsigned char c) {
  if (!font->face) return font->fixed_width;
  // A glyph that fails to load counts as 0 wide, matching desk_DrawText, which skips it without
  // moving the pen.
  if (FT_Load_Char(font->face, c, FT_LOAD_DEFAULT)) return 0;
  return static_cast<int32_t>((font->face->glyph->advance.x + 32) >> 6);
}

void blend(DESK_SURFACE* target, int32_t x, int32_t y, uint32_t colour, int32_t coverage) {
  // This bounds check is what clips text and its lines to the surface; the callers pass positions
  // unchecked.
  if (coverage <= 0 || x < 0 || y < 0 || x >= target->width || y >= target->height) return;
  if (coverage >= 255) {
    desk_SetPixel(target, x, y, colour);
    return;
  }
  uint32_t behind = desk_GetPixel(target, x, y);
  uint32_t out = 0;
  for (int32_t shift = 0; shift < 24; shift += 8) {
    int32_t a = static_cast<int32_t>((colour >> shift) & 0xFF);
    int32_t b = static_cast<int32_t>((behind >> shift) & 0xFF);
    // Weighs each channel by coverage out of 255: ink 0 over 255 at coverage 128 gives 255 * 127 /
    // 255 = 127.
    out |= static_cast<uint32_t>((a * coverage + b * (255 - coverage)) / 255) << shift;
  }
  desk_SetPixel(target, x, y, out);
}

void line(DESK_SURFACE* target, int32_t x, int32_t y, int32_t width, uint32_t colour) {
  for (int32_t i = 0; i < width; ++i) blend(target, x + i, y, colour, 255);
}

}  // namespace

DESK_FONT* desk_FontCreate(const char* face, int32_t em_pixels, int32_t style) {
  if (em_pixels < 1) em_pixels = 1;
  if (fixed_width > 0) {
    // The width is stored in the font, so a later desk_FontUseFixed does not alter fonts already
    // made.
    int32_t width = fixed_width + ((style & DESK_BOLD) ? 1 : 0);
    return new DESK_FONT{nullptr, style, em_pixels, width, {em_pixels, em_pixels, 0, width, em_pixels}};
  }
  // The library is started by the first real font and kept for the later ones.
  if (!library && FT_Init_FreeType(&library)) return nullptr;
  std::string file = face_file(face ? face : "", style);
  FT_Face ft = nullptr;
  if (file.empty() || FT_New_Face(library, file.c_str(), 0, &ft)) return nullptr;
  FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(em_pixels));
  DESK_FONT_METRICS m{};
  m.ascent = ceil26(ft->size->metrics.ascender);
  // FreeType gives the descender as negative below the baseline, so it is negated before rounding
  // up.
  m.height = m.ascent + ceil26(-ft->size->metrics.descender);
  int32_t line_height = ceil26(ft->size->metrics.height);
  m.external_leading = line_height > m.height ? line_height - m.height : 0;
  m.em_pixels = em_pixels;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  if (os2 && ft->units_per_EM) {
    // Scales the average from font units to pixels, rounded to nearest: 821 units of a 2048-unit
    // em at 16 pixels give (13136 + 1024) / 2048 = 6.
    m.average_width = (os2->xAvgCharWidth * em_pixels + ft->units_per_EM / 2) / ft->units_per_EM;
  }
  DESK_FONT* font = new DESK_FONT{ft, style, em_pixels, 0, m};
  // Falls back to the width of an x when the OS/2 table is absent or its average comes to 0.
  if (!font->metrics.average_width) font->metrics.average_width = glyph_advance(font, 'x');
  return font;
}

void desk_FontFree(DESK_FONT* font) {
  if (!font) return;
  if (font->face) FT_Done_Face(font->face);
  delete font;
}

void desk_FontGetMetrics(const DESK_FONT* font, DESK_FONT_METRICS* metrics) { *metrics = font->metrics; }

void desk_TextExtent(const DESK_FONT* font, const char* text, int32_t length, int32_t* width, int32_t* height) {
  int32_t sum = 0;
  // Stops at the length or at a terminating zero, whichever comes first. The cast keeps bytes
  // above 127 from turning into negative character codes.
  for (int32_t i = 0; i < length && text[i]; ++i) sum += glyph_advance(font, static_cast<unsigned char>(text[i]));
  if (width) *width = sum;
  if (height) *height = font->metrics.height;
}

void desk_DrawText(DESK_SURFACE* target, const DESK_FONT* font, int32_t x, int32_t y, const char* text, int32_t length,
                   uint32_t colour) {
  int32_t pen = x;
  int32_t baseline = y + font->metrics.ascent;
  for (int32_t i = 0; i < length && text[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!font->face) {
      if (c != ' ') {
        // The cell is filled one pixel short of its width, which leaves a gap between neighbours;
        // a space only moves the pen.
        for (int32_t row = 0; row < font->em_pixels; ++row) line(target, pen, y + row, font->fixed_width - 1, colour);
      }
      pen += font->fixed_width;
      continue;
    }
    if (FT_Load_Char(font->face, c, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot glyph = font->face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
      for (uint32_t column = 0; column < bitmap.width; ++column) {
        // Rows lie pitch bytes apart, which may be more than the bitmap's width.
        int32_t coverage = bitmap.buffer[row * static_cast<uint32_t>(bitmap.pitch) + column];
        // bitmap_top counts upwards from the baseline while surface rows run downwards, hence the
        // subtraction.
        blend(target, pen + glyph->bitmap_left + static_cast<int32_t>(column),
              baseline - glyph->bitmap_top + static_cast<int32_t>(row), colour, coverage);
      }
    }
    pen += static_cast<int32_t>((glyph->advance.x + 32) >> 6);
  }
  // Drawn after the loop because only then does pen - x give the whole text's width, spaces
  // included.
  if (font->style & DESK_UNDERLINE) line(target, x, baseline + 1, pen - x, colour);
  if (font->style & DESK_STRIKEOUT) line(target, x, baseline - font->metrics.ascent / 3, pen - x, colour);
}

void desk_FontUseFixed(int32_t width) { fixed_width = width > 0 ? width : 0; }
