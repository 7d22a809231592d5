// Font sheets rendered with FreeType into the sheet layout the game's font loader reads.
#include "tools/font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "graphics/img.h"

namespace {

// Turns an outline font into a palette-indexed sheet of 256 glyph cells and packs such a sheet as
// PCX bytes. Rendering goes in two passes: each glyph is first rasterised and measured, then the
// sheet is sized to its widest band and painted. Indices below FONTW_INK_FIRST serve as background
// and layout markers, so glyph ink stays at or above it. The spec lists at the end supply the file
// names, fonts and heights to render.
constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

// Coverage below a quarter is left out, so that glyphs drawn in one colour stay crisp.
uint8_t ink(uint8_t coverage) {
  // Index 0 is background. From 64 up the scale is linear: 64 gives 8, 160 gives 8 + 96 * 247 /
  // 191 = 132, and 255 gives 255.
  if (coverage < 64) return 0;
  return static_cast<uint8_t>(FONTW_INK_FIRST + (coverage - 64) * (255 - FONTW_INK_FIRST) / (255 - 64));
}

// One rendered glyph: its cell width and its ink, left-aligned in the cell.
struct Cell {
  int32_t width = 1;
  int32_t left = 0, top = 0;  // bitmap offset in the cell, top from the baseline
  int32_t bitmap_width = 0, bitmap_rows = 0;
  std::vector<uint8_t> coverage;
};

// Low byte first, as PCX stores its words; bits above the sixteenth are dropped.
void put16(std::vector<uint8_t>& out, int32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

// Both pointers must be valid. On failure the sheet is left untouched and error holds the reason.
bool fontw_Render(const FONTW_SPEC& spec, FONTW_SHEET* sheet, std::string* error) {
  FT_Library library;
  if (FT_Init_FreeType(&library)) return *error = "FreeType does not start", false;
  FT_Face face;
  if (FT_New_Face(library, spec.font_file.c_str(), 0, &face)) {
    FT_Done_FreeType(library);
    return *error = spec.font_file + ": cannot read the font", false;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(spec.pixel_height));
  // Metrics are in 1/64 pixel; adding 63 rounds up, so 784 (12.25 pixels) gives 13. The descender
  // is negative below the baseline, hence the minus sign.
  const int32_t ascender = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
  const int32_t descender = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
  const int32_t band_height = ascender + descender;
  Cell cells[256];
  for (int32_t code = 0; code < 256; ++code) {
    bool printable = (code >= 0x20 && code < 0x7F) || code >= 0xA0;
    FT_UInt index = printable ? FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) : 0;
    // Skipped codes keep the default Cell, so they still take one blank column.
    if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) continue;
    const FT_GlyphSlot g = face->glyph;
    Cell& c = cells[code];
    // A negative bearing would draw into the cell to the left, so it becomes 0.
    c.left = std::max(0, g->bitmap_left);
    c.top = g->bitmap_top;
    c.bitmap_width = static_cast<int32_t>(g->bitmap.width);
    c.bitmap_rows = static_cast<int32_t>(g->bitmap.rows);
    // The advance is rounded to the nearest pixel, then widened if the ink reaches further:
    // advance 7 with left 1 and bitmap width 7 gives 8.
    c.width = std::max<int32_t>({1, static_cast<int32_t>((g->advance.x + 32) >> 6), c.left + c.bitmap_width});
    c.coverage.resize(static_cast<size_t>(c.bitmap_width * c.bitmap_rows));
    // The glyph slot is reused by the next load, so the coverage is copied out, row by row because
    // pitch may differ from width.
    for (int32_t y = 0; y < c.bitmap_rows; ++y)
      for (int32_t x = 0; x < c.bitmap_width; ++x)
        c.coverage[y * c.bitmap_width + x] = g->bitmap.buffer[y * g->bitmap.pitch + x];
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  // Column 0 holds the markers; each cell is followed by one empty column.
  int32_t width = 0;
  for (int32_t band = 0; band < 16; ++band) {
    int32_t w = 1;
    for (int32_t i = 0; i < 16; ++i) w += cells[band * 16 + i].width + 1;
    width = std::max(width, w + 1);
  }
  // Two rows separate the bands, with none after the last: a band height of 14 gives 16 * 16 - 2 =
  // 254.
  const int32_t height = 16 * (band_height + 2) - 2;
  FONTW_SHEET& s = *sheet;
  s = FONTW_SHEET{};
  s.width = width;
  s.height = height;
  s.band_height = band_height;
  s.baseline = ascender;
  s.pixels.assign(static_cast<size_t>(width * height), 0);
  auto px = [&](int32_t x, int32_t y) -> uint8_t& { return s.pixels[static_cast<size_t>(y * width + x)]; };
  for (int32_t band = 0; band < 16; ++band) {
    const int32_t top = band * (band_height + 2);
    // For band 15 this row would lie just past the sheet's end.
    if (band < 15) px(0, top + band_height) = 1;
    if (ascender < band_height) px(0, top + ascender) = 2;
    int32_t x = 1;
    for (int32_t i = 0; i < 16; ++i) {
      const int32_t code = band * 16 + i;
      const Cell& c = cells[code];
      s.cell_x[code] = x;
      s.cell_width[code] = c.width;
      // Drawn before the ink, which may overwrite it; the gap column stays 0 and keeps
      // neighbouring cells apart.
      for (int32_t col = 0; col < c.width; ++col) px(x + col, top) = 3;  // the cell's columns
      for (int32_t y = 0; y < c.bitmap_rows; ++y) {
        int32_t row = top + ascender - c.top + y;
        if (row < top || row >= top + band_height) continue;
        for (int32_t col = 0; col < c.bitmap_width; ++col) {
          uint8_t v = ink(c.coverage[y * c.bitmap_width + col]);
          // Zero is skipped so that blank coverage doesn't erase the cell's column marks.
          if (v) px(x + c.left + col, row) = v;
        }
      }
      x += c.width + 1;
    }
  }
  // One spacing pixel: each character advances by its cell width.
  px(0, band_height - 1) = 4;
  // Indices 0 to 7 stay black from the reset above; 8 maps to grey 0 and 255 to 255.
  for (int32_t i = FONTW_INK_FIRST; i < 256; ++i) {
    uint8_t grey = static_cast<uint8_t>((i - FONTW_INK_FIRST) * 255 / (255 - FONTW_INK_FIRST));
    s.palette[i * 3] = s.palette[i * 3 + 1] = s.palette[i * 3 + 2] = grey;
  }
  return true;
}

std::vector<uint8_t> fontw_PcxBytes(const FONTW_SHEET& sheet) {
  std::vector<uint8_t> out;
  out.push_back(10), out.push_back(5), out.push_back(1), out.push_back(8);
  // The window's corners are inclusive, hence the minus one.
  put16(out, 0), put16(out, 0), put16(out, sheet.width - 1), put16(out, sheet.height - 1);
  put16(out, 72), put16(out, 72);
  out.resize(out.size() + 48 + 1, 0);  // the 16-colour table and a reserved byte
  out.push_back(1);
  put16(out, sheet.width), put16(out, 1);
  out.resize(128, 0);
  // Run-length coding can need two bytes for a pixel, a count and its value.
  std::vector<uint8_t> row(static_cast<size_t>(2 * sheet.width));
  for (int32_t y = 0; y < sheet.height; ++y) {
    int32_t n = img_EncodePcxRow(sheet.pixels.data() + static_cast<size_t>(y * sheet.width), sheet.width, row.data());
    out.insert(out.end(), row.begin(), row.begin() + n);
  }
  // This byte announces the 256-colour palette, which readers find 769 bytes before the end.
  out.push_back(12);
  out.insert(out.end(), sheet.palette, sheet.palette + 768);
  return out;
}

std::vector<FONTW_SPEC> fontw_GameSheets() {
  return {
      {"small640.pcx", kSans, 11},      {"small320.pcx", kSans, 8},      {"arial11n.pcx", kSans, 13},
      {"key11bna.pcx", kSansBold, 13},  {"key13bna.pcx", kSansBold, 15}, {"key16bna.pcx", kSansBold, 19},
      {"AMHUR_18.PCX", kSerifBold, 22},
  };
}

std::vector<FONTW_SPEC> fontw_MenuSheets() { return {{"MNUF16.PCX", kSans, 16}, {"MNUF22.PCX", kSansBold, 22}}; }
