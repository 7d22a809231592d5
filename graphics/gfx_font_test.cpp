// Bitmap fonts: reading a sheet's markers, measuring, colour codes and glyph modes, tab
// stops, shadows, clipping and boxes, and the text-block layout.
#include "graphics/gfx_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/draw_test_support.h"
#include "shell/app_state.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/bmp_writer.h"

namespace {

// The main pool that the glyph tables come from, made once for the test program.
bool main_pool() {
  static const bool ready = [] {
    if (mem_GetPool(MEMMGR) && mem_GetPool(MEMMGR)->base) return true;
    app_State.pool_main_size = 0x400000;
    return mem_InitMainPool() == 0;
  }();
  return ready;
}

// A hand-made font: every code from 0x20 up is a solid 3 x 5 glyph of pixel value 20
// (advance 4); "Z" is the same glyph in value 250; code 9 (tab) has no glyph.
struct TestFont {
  std::vector<uint8_t> sheet = std::vector<uint8_t>(8 * 5, 0);
  std::vector<_FONT_ENTRY> entries = std::vector<_FONT_ENTRY>(256);
  _FONT font{};
  TestFont() {
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 3; ++x) sheet[y * 8 + x] = 20, sheet[y * 8 + 4 + x] = 250;
    for (int32_t c = 0; c < 256; ++c)
      if (c == 0 || c >= 0x20) entries[c] = {0, 3, 5, 1, 0};
    entries['Z'].x = 4;
    font = {sheet.data(), entries.data(), 8, 5, 0, 2, 0, 0};
  }
};

// Pixels of one glyph cell at (x, y).
PixelSet cell(int32_t x, int32_t y) {
  PixelSet out;
  for (int32_t j = 0; j < 5; ++j)
    for (int32_t i = 0; i < 3; ++i) out.insert({x + i, y + j});
  return out;
}

PixelSet operator+(PixelSet a, const PixelSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

class FontTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    draw_Init();
    define_test_slots();
    for (int32_t i = 0; i < 256; ++i) gfx_GlyphColours[i] = 0x4000u + i;
    gfx_SetTextColourValue(0);
    gfx_SetTabStep(0);
  }
  int32_t bytes() const { return GetParam(); }
  uint32_t slot(int32_t n) const { return bytes() == 1 ? n + 100u : 0x1000u + n; }
  uint32_t glyph(int32_t p) const { return bytes() == 1 ? static_cast<uint32_t>(p) : 0x4000u + p; }
  TestFont t;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Depths, FontTest, ::testing::Values(1, 2));

TEST(FontSheet, MarkersGiveGlyphsBandsBaselineAndSpacing) {
  // Band 0: rows 0-5, its end marker at row 6; band 1 from row 8 to the bottom.
  const int32_t w = 20, h = 12;
  std::vector<uint8_t> s(w * h, 0);
  auto px = [&](int32_t x, int32_t y) -> uint8_t& { return s[y * w + x]; };
  px(0, 6) = 1;
  px(1, 2) = 9, px(2, 3) = 12;                    // glyph of ink, columns 1-2
  px(4, 0) = 3, px(5, 3) = 3, px(6, 5) = 3;       // glyph marked by 3s, columns 4-6
  px(7, 1) = 5, px(7, 2) = 7;                     // 5 and 7 mark nothing
  px(8, 4) = 2;                                   // the baseline
  px(10, 5) = 4, px(11, 5) = 4;                   // two spacing pixels
  px(18, 1) = 8, px(19, 2) = 8;                   // a glyph touching the right edge is dropped
  px(2, 9) = 200, px(3, 10) = 15, px(4, 11) = 3;  // band 1: columns 2-4
  ASSERT_TRUE(main_pool());
  _FONT font{};
  font.sheet = s.data();
  font.width = w, font.height = h;
  ASSERT_TRUE(gfx_BuildFontTable(&font));
  struct Expect {
    int32_t code, x, width, height, y;
  } expected[] = {{0, 1, 2, 6, 0}, {1, 4, 3, 6, 0}, {16, 2, 3, 4, 8}};
  for (const Expect& e : expected) {
    const _FONT_ENTRY& g = font.glyphs[e.code];
    EXPECT_EQ(g.present, 1) << e.code;
    EXPECT_EQ(g.x, e.x) << e.code;
    EXPECT_EQ(g.width, e.width) << e.code;
    EXPECT_EQ(g.height, e.height) << e.code;
    EXPECT_EQ(g.y, e.y) << e.code;
  }
  EXPECT_EQ(font.glyphs[2].present, 0);
  EXPECT_EQ(font.glyphs[17].present, 0);
  EXPECT_EQ(font.glyph_count, 3);
  EXPECT_EQ(font.baseline, 4);
  EXPECT_EQ(font.spacing, 2);
  EXPECT_EQ(font.built, 2);
  EXPECT_EQ(px(4, 0), 0);  // markers 3 and 2 are cleared, 4 stays
  EXPECT_EQ(px(8, 4), 0);
  EXPECT_EQ(px(10, 5), 4);
  EXPECT_EQ(px(1, 2), 9);
  mem_Free(font.glyphs);
}

// A sheet is scanned, cleared, remapped and greyed a byte a pixel: stored at 4 bits (handed
// back packed, half that size) it is refused; the same sheet at 8 bits gives its glyphs.
TEST(FontSheet, APackedSheetIsRefused) {
  testkit_InitPools();
  TestFolder folder;
  BMPW_INDEXED sheet{20, 8, 4, std::vector<uint8_t>(20 * 8, 0), std::vector<uint8_t>(16 * 3, 0)};
  sheet.indices[7 * 20] = 1;  // the band's end marker
  for (int32_t y = 1; y < 5; ++y) sheet.indices[y * 20 + 3] = sheet.indices[y * 20 + 4] = 9;
  testkit_WriteFile("four.bmp", bmpw_BuildIndexed(sheet));
  sheet.bits = 8;
  testkit_WriteFile("eight.bmp", bmpw_BuildIndexed(sheet));
  _FONT font{};
  EXPECT_EQ(gfx_LoadFont("four.bmp", &font, FONT_BUILD | FONT_REMAP | FONT_GREY), nullptr);
  EXPECT_EQ(font.sheet, nullptr);
  EXPECT_EQ(font.glyphs, nullptr);
  ASSERT_NE(gfx_LoadFont("eight.bmp", &font, FONT_BUILD), nullptr);
  EXPECT_EQ(font.width, 20);
  EXPECT_EQ(font.glyph_count, 1);
  EXPECT_EQ(font.glyphs[0].x, 3);
  EXPECT_EQ(font.glyphs[0].width, 2);
  gfx_FreeFont(&font);
}

TEST(FontSheet, AFontWhoseSheetDidNotLoadDrawsAndMeasuresNothing) {
  MemoryView m(32, 32, 1);
  _FONT font{};
  EXPECT_EQ(gfx_LoadFont("NOSUCHFONT.PCX", &font, FONT_BUILD), nullptr);
  EXPECT_EQ(font.sheet, nullptr);
  gfx_PutString("AB", &font, 8, 8, 1, 1);
  gfx_PutStringClipped("AB", &font, 8, 8, 1, 1, 2, 1);
  EXPECT_TRUE(m.inked().empty());
  EXPECT_EQ(gfx_MeasureString("AB", &font), 0);
}

TEST_P(FontTest, MeasuringSkipsColourCodesAndCountsAbsentGlyphsAsEmpty) {
  struct Case {
    const char* text;
    int32_t width;
  } cases[] = {{"AB", 8}, {"~5AB", 8}, {"~5~3", 0}, {"~xA", 4}, {"A~", 4}, {"A\tB", 9}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(gfx_MeasureString(c.text, &t.font), c.width) << c.text;
  t.font.spacing = 1;
  EXPECT_EQ(gfx_StringWidth("AB", &t.font), 6);
  MemoryView m(64, 32, bytes());
  EXPECT_EQ(gfx_CentreStringX("AB", &t.font), 32 - 3);
}

TEST_P(FontTest, GlyphModesAndColourCodesKeptAcrossStrings) {
  MemoryView m(64, 32, bytes());
  gfx_PutString("A", &t.font, 4, 4, 3, 1);
  EXPECT_EQ(m.inked(), cell(4, 4));
  EXPECT_EQ(m.at(5, 6), slot(3));
  gfx_PutString("A", &t.font, 8, 4, 3, 0);
  EXPECT_EQ(m.at(8, 4), glyph(20));
  gfx_PutString("~5A", &t.font, 12, 4, 3, 3);
  EXPECT_EQ(m.at(12, 4), glyph(60));
  gfx_PutString("A", &t.font, 16, 4, 3, 3);  // the next string keeps the offset
  EXPECT_EQ(m.at(16, 4), glyph(60));
  gfx_PutString("~9Z", &t.font, 20, 4, 3, 3);  // 250 + 72 stays inside the table
  EXPECT_EQ(m.at(20, 4), glyph(255));
  gfx_PutString("~2A", &t.font, 24, 4, 3, 4);
  EXPECT_EQ(m.at(24, 4), slot(2));
  gfx_Context.colour_codes[2] = 17;
  gfx_PutString("A", &t.font, 28, 4, 3, 4);
  EXPECT_EQ(m.at(28, 4), slot(17));
  MemoryView two(64, 32, bytes());
  gfx_PutString("A", &t.font, 4, 4, 3, 2);
  EXPECT_EQ(two.inked().empty(), bytes() == 2);  // mode 2 draws in 8-bit targets only
  MemoryView tilde(64, 32, bytes());
  gfx_PutString("~A", &t.font, 4, 4, 3, 1);  // the tilde is dropped, the letter drawn
  EXPECT_EQ(tilde.inked(), cell(4, 4));
}

TEST_P(FontTest, TabsMoveToTheNextOfEightyStops) {
  MemoryView m(200, 32, bytes());
  gfx_SetTabStep(10);
  gfx_PutString("A\tA", &t.font, 4, 4, 3, 1);
  EXPECT_EQ(m.inked(), cell(4, 4) + cell(10, 4));
  MemoryView past(200, 32, bytes());
  gfx_SetTabStep(1);  // stops 1 to 80: nothing beyond 80
  gfx_PutString("A\tA", &t.font, 90, 4, 3, 1);
  EXPECT_EQ(past.inked(), cell(90, 4) + cell(94, 4));
}

TEST_P(FontTest, ShadowedTextDrawsTheShadowFirstInCodeTen) {
  MemoryView m(64, 32, bytes());
  gfx_DrawStringShadowed("A", &t.font, 10, 10, 3, 1);
  EXPECT_EQ(m.inked(), cell(10, 10) + cell(11, 11));
  EXPECT_EQ(m.at(13, 15), slot(10));
  EXPECT_EQ(m.at(12, 14), slot(3));
  EXPECT_EQ(m.at(10, 10), slot(3));
  // The text itself starts with the colour value from before the shadow pass.
  gfx_SetTextColourValue(5 * 8);
  MemoryView coded(64, 32, bytes());
  gfx_DrawStringShadowed("A~2A", &t.font, 10, 10, 3, 4);
  EXPECT_EQ(coded.at(10, 10), slot(5));
  EXPECT_EQ(coded.at(14, 10), slot(2));
  MemoryView boxed(64, 32, bytes());
  gfx_DrawStringBoxedShadowed("A", &t.font, 10, 10, 3, 1, 0x100 | 6);
  EXPECT_EQ(boxed.at(10, 10), slot(3));
  EXPECT_EQ(boxed.at(13, 15), slot(6));  // the second pass's box covers the shadow's glyph
  EXPECT_EQ(boxed.at(15, 16), slot(6));  // the shadow's box reaches one pixel further
  EXPECT_EQ(boxed.at(17, 17), 0u);
}

TEST_P(FontTest, ClippedTextRejectsWholeStringsAndBoxesTheRest) {
  MemoryView left(64, 32, bytes());
  gfx_PutStringClipped("AB", &t.font, -10, 10, 3, 1, 6, 1);  // ends left of the clip window
  EXPECT_TRUE(left.inked().empty());
  MemoryView below(64, 32, bytes());
  gfx_DrawStringBoxed("AB", &t.font, 10, 28, 3, 1, 0x100 | 6);
  EXPECT_TRUE(below.inked().empty());

  MemoryView m(64, 32, bytes());
  gfx_DrawStringBoxed("AB", &t.font, 10, 10, 3, 1, 0x100 | 6);
  PixelSet box;
  for (int32_t y = 9; y < 9 + 7; ++y)
    for (int32_t x = 9; x < 9 + 11; ++x) box.insert({x, y});
  EXPECT_EQ(m.inked(), box);
  EXPECT_EQ(m.at(9, 9), slot(6));
  EXPECT_EQ(m.at(11, 11), slot(3));
  EXPECT_EQ(m.at(13, 11), slot(6));  // the gap between the glyphs
  MemoryView plain(64, 32, bytes());
  gfx_DrawStringBoxed("AB", &t.font, 10, 10, 3, 1, 6);  // no box flag
  EXPECT_EQ(plain.inked(), cell(10, 10) + cell(14, 10));
}

TEST_P(FontTest, ClippedTextEndingOnTheClipEdgeStillShowsItsBox) {
  // "AB" is 8 pixels wide and 5 high; the clip window starts at (4, 4). A string whose end
  // lies on the left or top edge is not left of or above it: its box reaches into the window.
  struct Case {
    int32_t x, y;
    PixelSet box;
  };
  auto rect = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    PixelSet out;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
  };
  const Case cases[] = {
      {-4, 10, rect(4, 9, 5, 15)},   // x + width on the left edge: the box's last two columns
      {-5, 10, {}},                  // x + width left of the edge: rejected whole
      {20, -1, rect(19, 4, 29, 4)},  // y + height on the top edge: the box's last row
  };
  for (const Case& c : cases) {
    MemoryView m(64, 32, bytes());
    gfx_DrawStringBoxed("AB", &t.font, c.x, c.y, 3, 1, 0x100 | 6);
    EXPECT_EQ(m.inked(), c.box) << c.x << "," << c.y;
  }
}

TEST_P(FontTest, TextPastTheViewsEdgeWritesNothingOutsideIt) {
  for (auto [x, y] : {std::pair{56, 10}, std::pair{-6, 10}, std::pair{20, 1}, std::pair{20, 26}}) {
    MemoryView m(64, 32, bytes());
    gfx_PutString("ABCD", &t.font, x, y, 3, 1);
    gfx_DrawStringBoxed("ABCD", &t.font, x, y + 2, 3, 1, 0x100 | 6);
    gfx_DrawStringShadowed("ABCD", &t.font, x, y, 3, 0);
    EXPECT_TRUE(m.guard_clean()) << x << "," << y;
    EXPECT_FALSE(m.inked().empty()) << x << "," << y;
  }
}

TEST(TextBlock, LayoutBreaksAtBlanksAndCarriageReturns) {
  TestFont t;
  struct Case {
    const char* text;
    int16_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab cd", 15, {"ab ", "cd"}},
      {"ab cd", 20, {"ab cd"}},
      {"ab\r\ncd", 100, {"ab", "cd"}},
      {"ab\r\n\r\ncd", 100, {"ab", "", "cd"}},
      {"abcdef", 5, {"", "abcdef"}},                       // a first word too wide leaves the first line empty
      {"ab abcdefgh cd", 12, {"ab ", "abcdefgh ", "cd"}},  // a wide word stands alone
      {"~5ab ~3cd", 12, {"~5ab ", "~3cd"}},                // colour codes take no room
  };
  for (const Case& c : cases) {
    char buffer[64];
    _TEXT_BLOCK block{buffer, c.width, 0, 0, 0, 8, sizeof(buffer)};
    gfx_LayoutTextBlock(c.text, &t.font, &block);
    ASSERT_EQ(block.line_count, static_cast<int16_t>(c.lines.size())) << c.text;
    const char* p = buffer;
    for (const std::string& line : c.lines) {
      EXPECT_EQ(std::string(p), line) << c.text;
      p += line.size() + 1;
    }
  }
  // The buffer's capacity holds: the layout stops at its end and keeps what fits.
  char small[8];
  std::memset(small, '#', sizeof(small));
  _TEXT_BLOCK block{small, 12, 0, 0, 0, 8, 6};
  gfx_LayoutTextBlock("ab cd ef gh", &t.font, &block);
  EXPECT_EQ(small[6], '#');
  EXPECT_EQ(small[7], '#');
  EXPECT_EQ(block.line_count, 2);
  EXPECT_STREQ(small, "ab ");
  EXPECT_STREQ(small + 4, "c");
}

TEST(TextBlock, DrawingSkipsLinesAndMovesDownOverEmptyOnes) {
  TestFont t;
  draw_Init();
  define_test_slots();
  char buffer[64];
  _TEXT_BLOCK block{buffer, 100, 0, 6, 6, 8, sizeof(buffer)};
  gfx_LayoutTextBlock("a\r\n\r\nb", &t.font, &block);
  ASSERT_EQ(block.line_count, 3);
  MemoryView all(32, 40, 1);
  gfx_SetTextColourValue(40);
  gfx_DrawTextBlock(&block, &t.font, 3, 4, 0, 0);
  EXPECT_EQ(gfx_TextColourValue(), 0);
  EXPECT_EQ(all.inked(), cell(6, 6) + cell(6, 22));
  EXPECT_EQ(all.at(6, 6), 100u);  // colour code 0 in mode 4
  MemoryView middle(32, 40, 1);
  gfx_DrawTextBlock(&block, &t.font, 3, 1, 1, 1);  // only the empty line
  EXPECT_TRUE(middle.inked().empty());
  MemoryView last(32, 40, 1);
  gfx_DrawTextBlock(&block, &t.font, 3, 1, 2, 5);  // never more than the lines left
  EXPECT_EQ(last.inked(), cell(6, 6));
}
