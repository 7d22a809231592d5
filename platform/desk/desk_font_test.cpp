// Fonts: Liberation faces at the device's 96 pixels per inch, widths as FreeType's advances, styles, and the test font.
#include "platform/desk/desk_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Checks the fonts against a second, independent measurement: the test finds the Liberation file
// itself, opens it in a FreeType library of its own and adds up the advances. The other checks
// cover the metrics, the pixels of drawn text and the fixed font. Fonts are held in owning
// pointers that release them through desk_FontFree. The measured cases need the Liberation files
// under /usr/share/fonts and fail without them.
struct Free {
  void operator()(DESK_FONT* f) const { desk_FontFree(f); }
};
using Font = std::unique_ptr<DESK_FONT, Free>;

// Searches just one of the folders that desk_FontCreate looks through; an empty result means the
// file was not found.
std::string liberation(const char* file) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts")) {
    if (entry.path().filename() == file) return entry.path().string();
  }
  return {};
}

// The word's width as FreeType's hinted advances of the face file at the size add up.
int32_t advances(const std::string& file, int32_t em, const char* word) {
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library)) return -1;
  // Stays -1 if the face cannot be opened, a value that no measured width can equal.
  int32_t sum = -1;
  if (!FT_New_Face(library, file.c_str(), 0, &face)) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
    sum = 0;
    for (const char* c = word; *c; ++c) {
      if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_DEFAULT)) return -1;
      // Rounds each advance to the nearest pixel before adding, as the font code does; rounding
      // only the total could differ by some pixels.
      sum += static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return sum;
}

TEST(DeskFont, LiberationSerifMeasuresAsFreeTypeAdvances) {
  const std::string file = liberation("LiberationSerif-Regular.ttf");
  ASSERT_FALSE(file.empty()) << "fonts-liberation is installed by tools/setup.sh";
  Font font(desk_FontCreate("Times New Roman", 16, 0));
  ASSERT_TRUE(font);
  DESK_FONT_METRICS m;
  desk_FontGetMetrics(font.get(), &m);
  EXPECT_EQ(m.em_pixels, 16);
  // Ascent 0.891 and descent 0.216 of the em, each rounded up to whole pixels: 15 and 4.
  EXPECT_EQ(m.height, 19);
  EXPECT_EQ(m.ascent, 15);
  // Only a plausible range, since the exact average comes from the font file.
  EXPECT_GT(m.average_width, 4);
  EXPECT_LT(m.average_width, 10);
  int32_t width = 0, height = 0;
  desk_TextExtent(font.get(), "Orbisnet lobby", 14, &width, &height);
  EXPECT_EQ(width, advances(file, 16, "Orbisnet lobby"));
  EXPECT_EQ(height, 19);
  desk_TextExtent(font.get(), "Orbisnet lobby", 3, &width, nullptr);
  EXPECT_EQ(width, advances(file, 16, "Orb")) << "only the length asked for";

  Font bold(desk_FontCreate("Times New Roman", 16, DESK_BOLD));
  ASSERT_TRUE(bold);
  int32_t bold_width = 0;
  desk_TextExtent(bold.get(), "Orbisnet lobby", 14, &bold_width, nullptr);
  // Measured again because the call for three letters left its shorter width in the variable.
  desk_TextExtent(font.get(), "Orbisnet lobby", 14, &width, nullptr);
  EXPECT_GT(bold_width, width);
  EXPECT_EQ(bold_width, advances(liberation("LiberationSerif-Bold.ttf"), 16, "Orbisnet lobby"));
}

TEST(DeskFont, TheDialogFaceIsLiberationSans) {
  const std::string file = liberation("LiberationSans-Regular.ttf");
  ASSERT_FALSE(file.empty());
  Font font(desk_FontCreate("MS Sans Serif", 11, 0));
  ASSERT_TRUE(font);
  int32_t width = 0;
  desk_TextExtent(font.get(), "Cancel", 6, &width, nullptr);
  EXPECT_EQ(width, advances(file, 11, "Cancel"));
}

TEST(DeskFont, DrawnTextCoversItsCellInItsColourOnly) {
  Font font(desk_FontCreate("Times New Roman", 16, DESK_UNDERLINE));
  ASSERT_TRUE(font);
  DESK_SURFACE* s = desk_SurfaceCreate(80, 24, 24);
  // White paper makes each inked pixel easy to find, as it is then any pixel that is no longer
  // pure white.
  desk_Fill(s, nullptr, 0xFFFFFF);
  desk_DrawText(s, font.get(), 2, 2, "HI", 2, 0x0000FF);
  int32_t width = 0;
  desk_TextExtent(font.get(), "HI", 2, &width, nullptr);
  int32_t inked = 0;
  for (int32_t y = 0; y < 24; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      uint32_t c = desk_GetPixel(s, x, y);
      if (c == 0xFFFFFF) continue;
      ++inked;
      EXPECT_EQ(c & 0xFF, 0xFFu) << "red blended into white keeps its red";
      // Green and blue fade from 255 towards 0 by the same coverage, so they must stay equal.
      EXPECT_EQ((c >> 8) & 0xFF, c >> 16);
      EXPECT_GE(x, 2);
      EXPECT_LE(x, 2 + width);
    }
  }
  EXPECT_GT(inked, 30);
  // The cell's top is at 2, the ascent is 15 and the underline lies one row below the baseline,
  // giving row 18.
  EXPECT_EQ(desk_GetPixel(s, 4, 2 + 15 + 1), 0x0000FFu) << "the underline below the baseline";
  desk_SurfaceFree(s);
}

TEST(DeskFont, TheFixedTestFontHasKnownMetrics) {
  desk_FontUseFixed(8);
  Font font(desk_FontCreate("Times New Roman", 16, 0));
  Font bold(desk_FontCreate("anything", 11, DESK_BOLD));
  // Switched back at once so that later tests get real faces; the two fonts keep the widths they
  // were made with.
  desk_FontUseFixed(0);
  int32_t width = 0, height = 0;
  desk_TextExtent(font.get(), "abcd", 4, &width, &height);
  // Four cells of 8 pixels.
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 16);
  desk_TextExtent(bold.get(), "abcd", 4, &width, &height);
  // Bold adds one pixel to each cell: 4 * (8 + 1) = 36.
  EXPECT_EQ(width, 36);
  EXPECT_EQ(height, 11);
  DESK_FONT_METRICS m;
  desk_FontGetMetrics(bold.get(), &m);
  EXPECT_EQ(m.average_width, 9);
  EXPECT_EQ(m.external_leading, 0);
}

}  // namespace
