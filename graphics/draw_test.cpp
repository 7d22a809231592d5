// 2-D primitives against golden pixels in memory views at 8 and 16 bits: lines, patterned
// lines, circles, fills, shades, bevels, blits, the rotated and scaled blit, the warp and
// the hardware path of the line and the point.
#include "graphics/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/display_fixture.h"
#include "graphics/draw_test_support.h"
#include "graphics/hw3d.h"
#include "platform/plat_library.h"
#include "shell/testkit_dirs.h"

namespace {

// 8-bit shade table and 16-bit shade tables that add the row to the pixel.
_SHADE_TABLE g_add_row;
// Each entry encodes its row and pixel: row 1, pixel 5 gives 0x2000 + 0x100 + 5 = 0x2105. A shaded
// 16-bit blit can therefore be checked for both parts in one comparison.
uint16_t g_light16[32 * 256];
uint32_t g_palette16[256];

// The test parameter is the bytes per pixel, 1 or 2, and each test body runs once for each.
// Expected values go through slot() or the tables filled here, so one body serves both depths.
class DrawTest : public ::testing::TestWithParam<int32_t> {
 protected:
  // The slots are written after draw_Init, so the test's colours replace whatever the
  // initialisation left in them. The tables live at file scope, which keeps the pointers stored in
  // rast_Tables and gfx_Context valid after a fixture object is gone.
  void SetUp() override {
    draw_Init();
    define_test_slots();
    for (int32_t r = 0; r < 32; ++r)
      for (int32_t p = 0; p < 256; ++p) {
        g_add_row.rows[r][p] = static_cast<uint8_t>(p + r);
        // Only the low word takes the row; the high word hands the high byte back unchanged. Pixel
        // 50 at row 3 has low byte 50 and high byte 0, giving 53 + 0 = 53, the same result as the
        // 8-bit table.
        gfx_ShadeTables16[r][p] = static_cast<uint32_t>(((p + r) & 0xFFFF) | (p << 8) << 16);
        g_light16[r * 256 + p] = static_cast<uint16_t>(0x2000 + r * 256 + p);
      }
    for (int32_t p = 0; p < 256; ++p) g_palette16[p] = static_cast<uint32_t>(0x100 + p);
    rast_Tables = {&g_add_row, g_palette16, g_light16};
    gfx_Context.shade_table = &g_add_row;
  }
  int32_t bytes() const { return GetParam(); }
  // The slot's pixel in the view's depth.
  uint32_t slot(int32_t n) const { return bytes() == 1 ? n + 100u : 0x1000u + n; }
};

PixelSet row_of(int32_t y, std::initializer_list<int32_t> xs) {
  PixelSet out;
  for (int32_t x : xs) out.insert({x, y});
  return out;
}

// Both ends are included, and x0 greater than x1 gives an empty set.
PixelSet span(int32_t x0, int32_t x1, int32_t y) {
  PixelSet out;
  for (int32_t x = x0; x <= x1; ++x) out.insert({x, y});
  return out;
}

// The left operand is taken by value and serves as the result, so neither argument changes. Pixels
// found in both sets are kept once.
PixelSet operator+(PixelSet a, const PixelSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Depths, DrawTest, ::testing::Values(1, 2));

// A 32 x 32 view with its default guard of 4 has a clip window of 4 to 27 on both axes. The sloped
// case passes exactly between two rows at x = 6 and x = 8; the reversed case demands the same
// choice there, so the pixels must not depend on the drawing direction.
TEST_P(DrawTest, LinesPlotBresenhamPixelsInsideTheClipWindow) {
  struct Case {
    int32_t x0, y0, x1, y1;
    PixelSet pixels;
  } cases[] = {
      {10, 10, 10, 10, {{10, 10}}},
      {0, 5, 3, 20, {}},                                       // wholly left of the clip window
      {10, 10, 40, 10, span(10, 27, 10)},                      // ends at clip x1 - 1
      {5, 5, 9, 7, {{5, 5}, {6, 5}, {7, 6}, {8, 6}, {9, 7}}},  // both ends plotted
      {9, 7, 5, 5, {{5, 5}, {6, 5}, {7, 6}, {8, 6}, {9, 7}}},  // the same line reversed
      {6, 20, 6, 40, {{6, 20}, {6, 21}, {6, 22}, {6, 23}, {6, 24}, {6, 25}, {6, 26}, {6, 27}}},
  };
  for (const Case& c : cases) {
    // Constructing a MemoryView also makes it the current view and the blit destination. Drawing
    // calls go to the view built last, so each case needs a fresh one, built before its call.
    MemoryView m(32, 32, bytes());
    gfx_DrawLine(c.x0, c.y0, c.x1, c.y1, 7);
    EXPECT_EQ(m.inked(), c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    for (auto [x, y] : m.inked()) EXPECT_EQ(m.at(x, y), slot(7));
  }
  MemoryView m(32, 32, bytes());
  gfx_DrawLine(0, 0, 20, 20, 3);  // cut at the left and top edges onto the diagonal
  PixelSet diagonal;
  for (int32_t i = 4; i <= 20; ++i) diagonal.insert({i, i});
  EXPECT_EQ(m.inked(), diagonal);
}

TEST_P(DrawTest, ShadedLinesReplacePixelsByTheirShadeAndResetTheMode) {
  MemoryView m(32, 32, bytes());
  m.fill(50);
  // With this mode set, the colour argument is used as a shade row: row 3 turns 50 into 53 at both
  // depths. The mode lasts for one line only, so it must be set again before each shaded line.
  gfx_Context.line_mode = 1;
  gfx_DrawLine(6, 8, 9, 8, 3);
  EXPECT_EQ(gfx_Context.line_mode, 0);
  for (int32_t x = 6; x <= 9; ++x) EXPECT_EQ(m.at(x, 8), 53u);
  EXPECT_EQ(m.at(10, 8), 50u);
  gfx_DrawLine(6, 9, 9, 9, 3);  // plain again
  EXPECT_EQ(m.at(7, 9), slot(3));
}

TEST_P(DrawTest, PatternedLinesDotDashAndUseSquareBrushes) {
  {
    MemoryView m(32, 32, bytes());
    // The pattern has a period of six pixels from x = 4, so the third dash ends at 18 and the next
    // would start at 22, past the end of the line.
    gfx_DrawStyledLine(4, 10, 20, 10, 5, 1, 3, 0x8);  // dashed: 3 on, 3 off
    EXPECT_EQ(m.inked(), row_of(10, {4, 5, 6, 10, 11, 12, 16, 17, 18}));
  }
  for (int32_t flags : {0x2, 0x0}) {  // dotted, starting drawn or one pixel later: the same here
    MemoryView m(32, 32, bytes());
    gfx_DrawStyledLine(4, 10, 20, 10, 5, 1, 3, flags);
    EXPECT_EQ(m.inked(), row_of(10, {4, 7, 10, 13, 16, 19})) << flags;
  }
  {
    MemoryView m(32, 32, bytes());
    gfx_DrawStyledLine(10, 10, 10, 10, 5, 3, 1, 0x2);  // one 3 x 3 brush around the pixel
    PixelSet square;
    for (int32_t y = 9; y <= 11; ++y)
      for (int32_t x = 9; x <= 11; ++x) square.insert({x, y});
    EXPECT_EQ(m.inked(), square);
    EXPECT_EQ(m.at(9, 9), slot(5));
  }
  {
    MemoryView m(32, 32, bytes());
    m.fill(50);
    // Colour 16 selects row 16 >> 3 = 2, which turns the background 50 into 52.
    gfx_DrawStyledLine(10, 10, 10, 10, 16, 1, 1, 0x3);  // shaded brush: row = colour >> 3
    EXPECT_EQ(m.at(10, 10), 52u);
    EXPECT_EQ(m.at(11, 10), 50u);
  }
  {
    MemoryView m(32, 32, bytes());
    // A 5 x 5 brush centred on (4, 4) covers 2 to 6 on both axes. The window starts at 4, which
    // leaves 3 x 3 = 9 pixels.
    gfx_DrawStyledLine(4, 4, 4, 4, 5, 5, 1, 0x2);  // the brush is clipped at the corner
    EXPECT_TRUE(m.guard_clean());
    EXPECT_EQ(m.inked().size(), 9u);
  }
}

TEST_P(DrawTest, CirclesPlotTheirEightOctantsInsideTheClipWindow) {
  MemoryView m(32, 32, bytes());
  gfx_DrawCircle(16, 16, 0, 4);
  EXPECT_EQ(m.inked(), PixelSet({{16, 16}}));

  MemoryView r3(32, 32, bytes());
  gfx_PutCircle(16, 16, 3, 4);
  PixelSet expected;
  // These are the points of one octant for radius 3. The sign loops and the swap of a and b mirror
  // them into the other seven; the set drops the repeats made by a zero offset or by equal
  // offsets, leaving 16 pixels.
  for (auto [a, b] : {std::pair{0, 3}, std::pair{1, 3}, std::pair{2, 2}})
    for (int32_t sx : {-1, 1})
      for (int32_t sy : {-1, 1}) {
        expected.insert({16 + sx * a, 16 + sy * b});
        expected.insert({16 + sx * b, 16 + sy * a});
      }
  EXPECT_EQ(r3.inked(), expected);
  EXPECT_EQ(r3.at(19, 16), slot(4));

  MemoryView edge(32, 32, bytes());
  // The circle spans x = 2 to 8, so its left part falls in the guard band while its rightmost
  // point (8, 16) must still be drawn.
  gfx_PutCircle(5, 16, 3, 4);
  EXPECT_TRUE(edge.guard_clean());
  EXPECT_TRUE(edge.inked().count({8, 16}));
}

TEST_P(DrawTest, FillsAndShadesAreClippedToTheView) {
  MemoryView m(32, 32, bytes());
  // draw_FillRect takes a finished pixel value and not a slot number. The two bytes of 0xABCD
  // differ, so a swapped or missing byte would show.
  uint32_t value = bytes() == 1 ? 0x77 : 0xABCD;
  // The rectangle covers x 2 to 11 and y 2 to 4; the window cuts it down to x 4 to 11 on row 4
  // alone.
  draw_FillRect(2, 2, 10, 3, value);
  EXPECT_EQ(m.inked(), span(4, 11, 4));
  EXPECT_EQ(m.at(4, 4), value);

  MemoryView slots(32, 32, bytes());
  // The box calls take their rectangle from gfx_Context, so these fields must be set before the
  // call. Columns 26 to 30 are cut to 26 and 27.
  gfx_Context.destination_x = 26, gfx_Context.destination_y = 10, gfx_Context.width = 5, gfx_Context.height = 1;
  gfx_FillBoxSlot(9);
  EXPECT_EQ(slots.inked(), span(26, 27, 10));
  EXPECT_EQ(slots.at(27, 10), slot(9));

  MemoryView shaded(32, 32, bytes());
  shaded.fill(50);
  gfx_Context.destination_x = 6, gfx_Context.destination_y = 6, gfx_Context.width = 2, gfx_Context.height = 2;
  // Row 35 wraps to 35 - 32 = 3, so 50 becomes 53.
  gfx_ShadeBox(35);  // 16-bit rows wrap at 32; the 8-bit table has 32 rows too
  EXPECT_EQ(shaded.inked(50), PixelSet({{6, 6}, {7, 6}, {6, 7}, {7, 7}}));
  EXPECT_EQ(shaded.at(7, 7), 53u);

  MemoryView rects(32, 32, bytes());
  gfx_Context.line_colour = 11;
  gfx_PutRectFill(30, 2, 20, 5);  // corners in either order, cut to the view
  EXPECT_EQ(rects.inked(), span(20, 27, 4) + span(20, 27, 5));
  EXPECT_EQ(rects.at(20, 5), slot(11));
  gfx_Context.line_colour = 12;
  gfx_PutRectOutline(10, 10, 40, 14);
  EXPECT_TRUE(rects.guard_clean());
  EXPECT_EQ(rects.at(10, 12), slot(12));
  EXPECT_EQ(rects.at(27, 14), slot(12));

  MemoryView none(32, 32, bytes());
  // The view's constructor has just set a destination, so it must be cleared after that. With a
  // null destination the fill has to draw nothing.
  draw_SetBlitDest(nullptr, 32);
  draw_FillRect(8, 8, 4, 4, value);
  EXPECT_TRUE(none.inked().empty());
}

TEST_P(DrawTest, BevelledPanelsShadeTwoFramesAndTheInterior) {
  MemoryView m(32, 32, bytes());
  m.fill(50);
  // The shades add up over the background 50. Top and left edges add 10, right and bottom edges
  // add 2, and the interior adds the given 4. The inner frame spans x 8 to 14 and y 8 to 13, with
  // the second frame one pixel outside it. Corners are shaded by both edges they belong to: (8, 8)
  // is 50 + 10 + 10 = 70 and (14, 8) is 50 + 10 + 2 = 62.
  draw_ShadedPanel(8, 8, 6, 5, 4);
  struct Probe {
    int32_t x, y;
    uint32_t value;
  } probes[] = {{10, 8, 60}, {8, 10, 60},  {14, 10, 52}, {10, 13, 52}, {10, 10, 54}, {8, 8, 70},
                {14, 8, 62}, {14, 13, 54}, {10, 7, 60},  {15, 10, 52}, {10, 14, 52}, {16, 10, 50}};
  for (const Probe& p : probes) EXPECT_EQ(m.at(p.x, p.y), p.value) << p.x << "," << p.y;
}

TEST_P(DrawTest, BlitsCopyClipAndSkipZero) {
  // An 8 x 4 source: pixel (u, v) = 1 + 8v + u, with (0, 0) transparent.
  std::vector<uint16_t> wide(32);
  std::vector<uint8_t> narrow(32);
  for (int32_t i = 0; i < 32; ++i) narrow[i] = static_cast<uint8_t>(i), wide[i] = static_cast<uint16_t>(0x300 + i);
  // The 8-bit source already holds 0 at its first pixel; this gives the 16-bit one the same
  // transparent pixel.
  wide[0] = 0;
  const int32_t depth = bytes() == 1 ? 8 : 16;
  auto source_at = [&](int32_t u, int32_t v) -> uint32_t { return bytes() == 1 ? narrow[v * 8 + u] : wide[v * 8 + u]; };
  draw_SetBlitSource(bytes() == 1 ? narrow.data() : reinterpret_cast<uint8_t*>(wide.data()), 8);

  MemoryView m(32, 32, bytes());
  m.fill(9);
  draw_BlitEx(10, 10, 8, 4, 0, 0, depth, 1);
  EXPECT_EQ(m.at(10, 10), 9u);  // value 0 skipped
  EXPECT_EQ(m.at(11, 10), source_at(1, 0));
  EXPECT_EQ(m.at(17, 13), source_at(7, 3));
  // The same blit with the last argument 0 copies zeros too, so the 9 that survived the first blit
  // is overwritten.
  draw_BlitEx(10, 10, 8, 4, 0, 0, depth, 0);
  EXPECT_EQ(m.at(10, 10), 0u);

  MemoryView left(32, 32, bytes());
  // Clipping the destination must move the source start by the same amount: target columns 0 to 3
  // are lost, so column 4 shows source column 4. That leaves 4 x 4 = 16 pixels.
  draw_Blit(0, 10, 8, 4, 0, 0);  // half off the left edge: the right half at the clip edge
  EXPECT_EQ(left.at(4, 10), source_at(4, 0));
  EXPECT_EQ(left.at(7, 13), source_at(7, 3));
  EXPECT_TRUE(left.guard_clean());
  EXPECT_EQ(left.inked().size(), 16u);

  MemoryView empty(32, 32, bytes());
  draw_BlitEx(10, 10, 0, 4, 0, 0, depth, 0);
  EXPECT_TRUE(empty.inked().empty());
}

TEST(DrawBlit, FifteenBitSourcesConvertThroughTheTwoByteTables) {
  draw_Init();
  // The exclusive-or makes a converted pixel differ from a copied one. For 0x1234 the low byte
  // gives 0x34 and the high byte gives 0x1200 ^ 0x0800 = 0x1A00, together 0x1A34.
  for (int32_t i = 0; i < 256; ++i) gfx_Convert555[0][i] = i, gfx_Convert555[1][i] = (i << 8) ^ 0x0800;
  uint16_t source[2] = {0x1234, 0};
  MemoryView m(16, 16, 2, 0);
  m.fill(0x5555);
  draw_SetBlitSource(reinterpret_cast<uint8_t*>(source), 2);
  draw_BlitEx(3, 3, 2, 1, 0, 0, 15, 1);
  EXPECT_EQ(m.at(3, 3), 0x1A34u);
  EXPECT_EQ(m.at(4, 3), 0x5555u);
  draw_BlitEx(3, 4, 1, 1, 0, 0, 8, 1);  // an 8-bit source does not go into a 16-bit target
  EXPECT_EQ(m.at(3, 4), 0x5555u);
}

// The steps a and b are 16.16 fixed point, with 0x10000 as one source pixel. Target pixel (i, j)
// reads u = sx + i a - j b and v = sy + i b + j a. In the doubled case, i = 3 and j = 1 from (1,
// 2) read source pixel (2, 2).
TEST_P(DrawTest, RotatedAndScaledBlitsStepThroughABoundedSource) {
  std::vector<uint8_t> narrow(64);
  std::vector<uint16_t> wide(64);
  for (int32_t i = 0; i < 64; ++i) narrow[i] = static_cast<uint8_t>(1 + i), wide[i] = static_cast<uint16_t>(0x400 + i);
  gfx_Context.source_bits = 8;
  // 8-bit sources go through the palette lookup into 16-bit targets.
  auto pixel = [&](int32_t u, int32_t v) -> uint32_t {
    return bytes() == 1 ? narrow[v * 8 + u] : g_palette16[narrow[v * 8 + u]];
  };
  struct Case {
    int32_t sx, sy, a, b;
    int32_t (*u)(int32_t sx, int32_t i, int32_t j);
    int32_t (*v)(int32_t sy, int32_t i, int32_t j);
  } cases[] = {
      {2, 1, 0x10000, 0, [](int32_t s, int32_t i, int32_t) { return s + i; },
       [](int32_t s, int32_t, int32_t j) { return s + j; }},
      {5, 0, 0, 0x10000, [](int32_t s, int32_t, int32_t j) { return s - j; },  // a quarter turn
       [](int32_t s, int32_t i, int32_t) { return s + i; }},
      {1, 2, 0x8000, 0, [](int32_t s, int32_t i, int32_t) { return s + i / 2; },  // twice the size
       [](int32_t s, int32_t, int32_t j) { return s + j / 2; }},
  };
  for (const Case& c : cases) {
    MemoryView m(32, 32, bytes());
    draw_SetBlitSource(narrow.data(), 8);
    draw_SetBlitSourceRows(8);
    draw_BlitScaled(10, 10, 4, 4, c.sx, c.sy, c.a, c.b);
    for (int32_t j = 0; j < 4; ++j)
      for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m.at(10 + i, 10 + j), pixel(c.u(c.sx, i, j), c.v(c.sy, i, j))) << c.a << " " << i << "," << j;
  }
  // The source is read only inside pitch x rows.
  MemoryView bounded(32, 32, bytes());
  draw_SetBlitSource(narrow.data(), 8);
  draw_SetBlitSourceRows(8);
  // Starting at (6, 6) in an 8 x 8 source, only columns and rows 6 and 7 exist, so 2 x 2 of the 4
  // x 4 target pixels are drawn.
  draw_BlitScaled(10, 10, 4, 4, 6, 6, 0x10000, 0);
  EXPECT_EQ(bounded.inked(), PixelSet({{10, 10}, {11, 10}, {10, 11}, {11, 11}}));
  MemoryView unsized(32, 32, bytes());
  // The 8 rows given for the previous source must not carry over, so the row count has to be set
  // after each draw_SetBlitSource.
  draw_SetBlitSource(narrow.data(), 8);  // no rows given: nothing is read
  draw_BlitScaled(10, 10, 4, 4, 0, 0, 0x10000, 0);
  EXPECT_TRUE(unsized.inked().empty());
  MemoryView odd(32, 32, bytes());
  draw_SetBlitSource(narrow.data(), 6);  // the pitch must be a power of two
  draw_SetBlitSourceRows(8);
  draw_BlitScaled(10, 10, 4, 4, 0, 0, 0x10000, 0);
  EXPECT_TRUE(odd.inked().empty());
  if (bytes() == 2) {
    MemoryView copy(32, 32, 2);
    gfx_Context.source_bits = 16;
    draw_SetBlitSource(reinterpret_cast<uint8_t*>(wide.data()), 8);
    draw_SetBlitSourceRows(8);
    // A 16-bit source is copied without the palette lookup: target column 11 is one step from
    // source column 3, so it reads wide[4] = 0x404.
    draw_BlitScaled(10, 10, 2, 1, 3, 0, 0x10000, 0);
    EXPECT_EQ(copy.at(11, 10), 0x404u);
  }
}

TEST_P(DrawTest, ShadedBlitsUseTheShadeMapRow) {
  uint8_t source[4] = {5, 0, 7, 9}, map[4] = {1, 3, 0, 2};
  MemoryView m(32, 32, bytes());
  m.fill(50);
  draw_SetBlitSource(source, 4);
  draw_SetBlitShadeMap(map, 4);
  // Each map entry picks the shade row of the pixel at the same place. Pixel 5 with row 1 becomes
  // 6, or 0x2105 at 16 bits. The second pixel is 0 and is skipped, and the third is skipped
  // because its map entry is 0.
  draw_BlitShaded(10, 10, 4, 1, 0, 0);
  EXPECT_EQ(m.at(10, 10), bytes() == 1 ? 6u : 0x2105u);
  EXPECT_EQ(m.at(11, 10), 50u);
  EXPECT_EQ(m.at(12, 10), 50u);
  EXPECT_EQ(m.at(13, 10), bytes() == 1 ? 11u : 0x2209u);
}

TEST(DrawColours, DefinedColoursRampsAndGreyLevels) {
  draw_Init();
  gfx_SetPixelFormat(0xF800, 0x7E0, 0x1F);
  EXPECT_EQ(gfx_Context.colours[15].index, 255u);
  EXPECT_EQ(gfx_Context.colours[15].pixel, 0xFFFFu);
  EXPECT_EQ(gfx_Context.colours[15].rgb, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(draw_SineTable[128], 1.0f);
  EXPECT_FLOAT_EQ(gfx_Context.inverse_128, 1.0f / 128.0f);
  // The 16-bit form keeps the top 5, 6 and 5 bits: 0x1000 | 0x01A0 | 0x000A = 0x11AA.
  draw_DefineColour(3, 0x12, 0x34, 0x56);
  EXPECT_EQ(gfx_Context.colours[3].rgb, 0x123456u);
  EXPECT_EQ(gfx_Context.colours[3].pixel, gfx_RgbToPixel16(0x12, 0x34, 0x56));
  EXPECT_EQ(gfx_Context.colour_codes[3], 3);

  gfx_SetBlitColourRamp(255, 255, 255, 0, 0, 0);
  EXPECT_EQ(gfx_GlyphColours[0], gfx_RgbToPixel16(0, 0, 0));  // entry 0 is colour 1
  EXPECT_EQ(gfx_GlyphColours[255], gfx_RgbToPixel16(255, 255, 255));
  // Only the red field is compared, to show that the ramp rises from the second colour at entry 0
  // to the first at entry 255.
  EXPECT_LT(gfx_GlyphColours[100] & 0xF800, gfx_GlyphColours[200] & 0xF800);

  uint8_t palette[768] = {};
  palette[3 * 1] = 255, palette[3 * 1 + 1] = 255, palette[3 * 1 + 2] = 255;
  palette[3 * 2 + 1] = 255;
  uint8_t pixels[3] = {0, 1, 2};
  // The indices are replaced in place by grey levels. Pure green weighs five eighths, so 255 gives
  // 1275 >> 3 = 159, while white stays 255.
  gfx_ImageToGrey(pixels, palette, 3);
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[1], 255);
  EXPECT_EQ(pixels[2], (5 * 255) >> 3);
}

TEST_P(DrawTest, TheWarpMapsTheUnitSquareOntoTheQuad) {
  // Quad corners are in 1/128 pixel and run around the shape from the top left; u and v run from 0
  // to 65536 across the square. The point (32768, 0) therefore lands halfway along the top edge,
  // at x = 15.
  draw_SetWarpQuad({10 * 128, 10 * 128}, {20 * 128, 10 * 128}, {30 * 128, 25 * 128}, {10 * 128, 20 * 128});
  float x, y;
  struct Corner {
    float u, v, x, y;
  } corners[] = {{0, 0, 10, 10}, {65536, 0, 20, 10}, {65536, 65536, 30, 25}, {0, 65536, 10, 20}, {32768, 0, 15, 10}};
  for (const Corner& c : corners) {
    draw_WarpPoint(&x, &y, c.u, c.v);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
  }
  draw_SetWarpQuad({10 * 128, 10 * 128}, {20 * 128, 10 * 128}, {20 * 128, 20 * 128}, {10 * 128, 20 * 128});
  MemoryView m(32, 32, bytes());
  draw_WarpedLine(0, 32768, 65536, 32768, 6);
  EXPECT_EQ(m.inked(), span(10, 20, 15));
  EXPECT_EQ(m.at(12, 15), slot(6));

  MemoryView clipped(32, 32, bytes());
  // The clip is given in u and v, before the warp. Half of the u range leaves x 10 to 15 of the
  // line.
  draw_SetWarpClip(0, 0, 32768, 65536);
  draw_WarpedLine(0, 32768, 65536, 32768, 6);
  EXPECT_EQ(clipped.inked(), span(10, 15, 15));
  float u0 = 40000, v0 = 0, u1 = 60000, v1 = 65536;
  // Both ends have u above the clip limit of 32768, so the line is rejected with -1.
  EXPECT_EQ(draw_ClipWarpedLine(&u0, &v0, &u1, &v1), -1);

  MemoryView dot(32, 32, bytes());
  // The clip outlives the view it was set for, so it is widened to the whole square again before
  // the circles are drawn.
  draw_SetWarpClip(0, 0, 65536, 65536);
  draw_WarpedCircle(32768, 32768, 0, 6);  // 64 zero-length lines at the centre
  EXPECT_EQ(dot.inked(), PixelSet({{15, 15}}));

  MemoryView ring(72, 72, bytes());
  draw_SetWarpQuad({4 * 128, 4 * 128}, {68 * 128, 4 * 128}, {68 * 128, 68 * 128}, {4 * 128, 68 * 128});
  // The quad is 64 pixels wide, so a radius of 16384 is a quarter of that, 16 pixels. The distance
  // check allows 1.5 pixels either way for rounding and for the straight segments.
  draw_WarpedCircle(32768, 32768, 16384, 6);  // radius 16 pixels around (36, 36)
  EXPECT_GT(ring.inked().size(), 64u);
  for (auto [px, py] : ring.inked()) {
    double d = std::hypot(px - 36.0, py - 36.0);
    EXPECT_GE(d, 14.5);
    EXPECT_LE(d, 17.5);
  }
  MemoryView styled(32, 32, bytes());
  draw_SetWarpQuad({10 * 128, 10 * 128}, {20 * 128, 10 * 128}, {20 * 128, 20 * 128}, {10 * 128, 20 * 128});
  draw_WarpedStyledLine(0, 32768, 65536, 32768, 6, 1, 3, 0x8);
  EXPECT_EQ(styled.inked(), row_of(15, {10, 11, 12, 16, 17, 18}));
}

namespace {

std::string plugin(const char* name) { return std::string(ZPH_TEST_PLUGIN_DIR) + "/" + name; }

// The recording plug-in bound into the descriptor, and its call log.
class DrawHardwareTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // This handle is used only to reach the recorder's own functions. The display code binds the
    // plug-in separately, and both must reach the same module for log() to show the calls made
    // through the descriptor.
    library = plat_LoadLibrary(plugin("libtp_record.so").c_str());
    ASSERT_NE(library, nullptr);
    log = reinterpret_cast<const char* (*)()>(plat_GetProcAddress(library, "tp_Log"));
    reset = reinterpret_cast<void (*)(int32_t, int32_t, int32_t, int32_t)>(plat_GetProcAddress(library, "tp_Reset"));
    ASSERT_EQ(hw3d_LoadPlugin(nullptr, app_State.main_window, plugin("TP_RECORD.DLL").c_str()), 0);
    // Clears the recorder after loading, so a test's log starts with its own drawing calls.
    reset(0, 0, 0, 0);
    draw_Init();
    define_test_slots();
    // This must follow define_test_slots, which writes every slot. Three different bytes make the
    // colour order visible: the log shows 332211 for 0x112233.
    gfx_Context.colours[7].rgb = 0x112233;
  }
  // The library is released last, so log and reset remain callable while the base fixture tears
  // down.
  void TearDown() override {
    DisplayTest::TearDown();
    plat_FreeLibrary(library);
  }
  PLAT_LIBRARY* library = nullptr;
  const char* (*log)() = nullptr;
  void (*reset)(int32_t, int32_t, int32_t, int32_t) = nullptr;
};

}  // namespace

TEST_F(DrawHardwareTest, LinesAndPointsGoToThePluginOrIntoItsLockedFrameBuffer) {
  MemoryView m(32, 32, 2);
  // These fields are changed on the current view, so the MemoryView must already have been made
  // current.
  draw_CurrentView.hardware = 1;
  draw_CurrentView.caps = 0;
  draw_Line(1, 2, 3, 4, 7);
  // A point is sent as a line with two equal ends. Coordinates are scaled by 128, so (5, 6)
  // becomes 640, 768.
  draw_Point(5, 6, 7);
  EXPECT_EQ(std::string(log()),
            "DrawLine 128 256 384 512 two 332211 4 depth 256 light 7F7F7F;"
            "DrawLine 640 768 640 768 same 332211 30000004 depth 256 light 7F7F7F;");
  EXPECT_TRUE(m.inked().empty());

  reset(0, 0, 0, 0);
  draw_CurrentView.caps = 0x12;  // both drawn in software, only while the buffer is locked
  draw_Line(8, 8, 12, 8, 7);
  draw_Point(9, 9, 7);
  EXPECT_TRUE(m.inked().empty());
  int32_t pitch = 0;
  ASSERT_NE(hw3d_Descriptor.hw3d_LockFrameBuffer(&pitch), nullptr);
  draw_Line(8, 8, 12, 8, 7);
  draw_Point(9, 9, 7);
  PixelSet expected = span(8, 12, 8);
  expected.insert({9, 9});
  EXPECT_EQ(m.inked(), expected);
  // Only the lock is recorded: neither the calls dropped before it nor those drawn in software
  // after it reached the plug-in.
  EXPECT_EQ(std::string(log()), "LockFrameBuffer;");
  hw3d_Descriptor.hw3d_UnlockFrameBuffer();
}
