// The stroke font: alignment, rotation, capitals for lower case, the dash for unknown codes,
// colour codes counted for placement, columns and drawing through the warp.
#include "graphics/stroke.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/draw_test_support.h"

namespace {

class StrokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    draw_Init();
    define_test_slots();
    gfx_SetStrokeFont(0, 0x600, 0x600, 0);  // 12-pixel glyph boxes, 9 pixels apart
  }
  // The inked pixels of text drawn with the pen at pixel (x, y).
  static PixelSet drawn(const char* text, int32_t x, int32_t y, int32_t flags) {
    MemoryView m(160, 96, 1, 0);
    gfx_DrawStrokeText(text, x * 128, y * 128, 5, flags);
    return m.inked();
  }
  static int32_t min_x(const PixelSet& p) { return p.begin()->first; }
  static int32_t max_x(const PixelSet& p) { return p.rbegin()->first; }
  static int32_t min_y(const PixelSet& p) {
    return std::min_element(p.begin(), p.end(), [](auto a, auto b) { return a.second < b.second; })->second;
  }
  static int32_t max_y(const PixelSet& p) {
    return std::max_element(p.begin(), p.end(), [](auto a, auto b) { return a.second < b.second; })->second;
  }
};

}  // namespace

TEST_F(StrokeTest, HorizontalAlignmentStartsEndsOrCentresOnX) {
  PixelSet start = drawn("--", 80, 40, STROKE_START_AT_X);
  PixelSet end = drawn("--", 80, 40, STROKE_END_AT_X);
  PixelSet centre = drawn("--", 80, 40, 0);
  ASSERT_FALSE(start.empty());
  EXPECT_GE(min_x(start), 80);
  EXPECT_LE(min_x(start), 82);
  EXPECT_LE(max_x(end), 80);
  EXPECT_GE(max_x(end), 78);
  EXPECT_NEAR(min_x(centre) + max_x(centre), 160, 1);
  EXPECT_EQ(max_x(start) - min_x(start), max_x(end) - min_x(end));
  // Dashes on the pen's row (the table's 1.0 is a hair short of one, so a row up at most).
  for (const PixelSet* p : {&start, &end, &centre}) EXPECT_NEAR(min_y(*p), 40, 1);
}

TEST_F(StrokeTest, VerticalFlagsMoveHalfALineAndColumnsStackCharacters) {
  PixelSet down = drawn("-", 80, 40, STROKE_HALF_LINE_DOWN);
  PixelSet up = drawn("-", 80, 40, STROKE_HALF_LINE_UP);
  EXPECT_EQ(min_y(down), 45);  // half of 7.5 grid steps of 1.5 pixels
  EXPECT_EQ(min_y(up), 34);
  // Both flags move the pen down and back up again.
  EXPECT_EQ(drawn("-", 80, 40, STROKE_HALF_LINE_DOWN | STROKE_HALF_LINE_UP), drawn("-", 80, 40, 0));
  PixelSet column = drawn("--", 80, 40, STROKE_COLUMN);
  EXPECT_EQ(max_x(column) - min_x(column), 6);        // one dash wide
  EXPECT_EQ(max_y(column) - min_y(column), 11);       // one line vector apart
  EXPECT_NEAR(min_y(column) + max_y(column), 80, 1);  // centred on the start point
}

TEST_F(StrokeTest, AQuarterTurnReadsUpwards) {
  gfx_SetStrokeFont(0, 0x600, 0x600, 0x800000);
  int32_t ax = 1, ay = 0;
  stroke_GridPoint(0, &ax, &ay);
  EXPECT_EQ(ax, 0);
  EXPECT_LT(ay, 0);
  PixelSet text = drawn("--", 80, 60, STROKE_START_AT_X);
  EXPECT_LE(max_x(text) - min_x(text), 1);  // each dash stands upright
  EXPECT_LT(max_y(text), 60);
  EXPECT_GE(max_y(text) - min_y(text), 14);
  gfx_SetStrokeFont(0, 0x600, 0x600, 0x800000 + 0x2000000);  // whole turns do not count
  int32_t bx = 1, by = 0;
  stroke_GridPoint(0, &bx, &by);
  EXPECT_EQ(bx, ax);
  EXPECT_EQ(by, ay);
}

TEST_F(StrokeTest, LowerCaseCapitalsUnknownCodesAndColourCodes) {
  EXPECT_EQ(drawn("zeph 42", 80, 40, 0), drawn("ZEPH 42", 80, 40, 0));
  EXPECT_EQ(drawn("#", 80, 40, 0), drawn("-", 80, 40, 0));
  EXPECT_EQ(drawn("@", 80, 40, 0), drawn("-", 80, 40, 0));
  EXPECT_EQ(drawn("\xE0", 80, 40, 0), drawn("\xC0", 80, 40, 0));
  EXPECT_NE(drawn("\xC6", 80, 40, 0), drawn("-", 80, 40, 0));
  EXPECT_NE(drawn("\x01", 80, 40, 0), drawn("\x02", 80, 40, 0));
  EXPECT_TRUE(drawn(" ", 80, 40, 0).empty());
  // Placement counts the code's bytes: "~5A" is placed as an A and two blanks.
  EXPECT_EQ(drawn("~5A", 80, 40, 0), drawn("A  ", 80, 40, 0));
  EXPECT_NE(drawn("~5A", 80, 40, 0), drawn("A", 80, 40, 0));
  EXPECT_EQ(drawn("~", 80, 40, 0), drawn("-", 80, 40, 0));
  // Every glyph of the repertoire stays within its box and draws something.
  for (int32_t c = '0'; c <= 'Z'; ++c) {
    char text[2] = {static_cast<char>(c), 0};
    PixelSet p = drawn(text, 80, 40, 0);
    ASSERT_FALSE(p.empty()) << c;
    EXPECT_GE(min_x(p), 80 - 11);
    EXPECT_LE(max_x(p), 80 + 11);
  }
}

TEST_F(StrokeTest, WarpedTextMatchesPlainTextUnderTheIdentityQuad) {
  draw_SetWarpQuad({0, 0}, {65536, 0}, {65536, 65536}, {0, 65536});
  MemoryView m(160, 96, 1, 0);
  draw_WarpedStrokeText("AZ09", 80 * 128, 40 * 128, 5, 0);
  PixelSet warped = m.inked();
  EXPECT_EQ(warped, drawn("AZ09", 80, 40, 0));
  EXPECT_EQ(m.at(warped.begin()->first, warped.begin()->second), 105u);
}
