// Tests of the pixel format, colour packing and the 16-bit lookup tables.
#include "graphics/gfx_colour.h"

#include <gtest/gtest.h>

#include "graphics/dd.h"
#include "graphics/pal.h"

namespace {

struct Rgb {
  // From split565, r and b run 0-31 and g 0-63; the haze colours in ShadeRows use the same type
  // with 0-255 channels.
  int r, g, b;
};
Rgb split565(uint32_t p) { return {int(p >> 11) & 31, int(p >> 5) & 63, int(p) & 31}; }

// Adds the low word of the low byte's entry to the high word of the high byte's entry, which gives
// the shaded pixel; row must be 0-31.
uint16_t shade(int row, uint16_t p) {
  return uint16_t((gfx_ShadeTables16[row][p & 255] & 0xFFFF) + (gfx_ShadeTables16[row][p >> 8] >> 16));
}

// The masks and the haze colour go in before the rebuild, because the tables are derived from
// them.
void rebuild_565(int hr, int hg, int hb) {
  dd_SetChannelMasks(0xF800, 0x7E0, 0x1F, 0);
  gfx_SetHazeColour(hr, hg, hb);
  gfx_RebuildColourTables();
}

TEST(GfxColour, PackingFollowsTheMasks) {
  gfx_SetPixelFormat(0xF800, 0x7E0, 0x1F);
  EXPECT_EQ(gfx_RgbToPixel16(255, 255, 255), 0xFFFF);
  EXPECT_EQ(gfx_RgbToPixel16(255, 0, 0), 0xF800);
  EXPECT_EQ(gfx_RgbToPixel16(0, 0, 255), 0x1F);
  EXPECT_EQ(gfx_PixelFormat.top.which, 0);
  EXPECT_EQ(gfx_PixelFormat.middle.width, 6);
  // A 5-bit channel gives (31 + 1) / 4 x 3 = 24 and the 6-bit green (63 + 1) / 4 x 3 = 48, each
  // moved to its channel's position.
  EXPECT_EQ(gfx_PixelFormat.three_quarter, (24u << 11) | (48u << 5) | 24u);
  gfx_SetPixelFormat(0x7C00, 0x3E0, 0x1F);
  EXPECT_EQ(gfx_RgbToPixel16(255, 255, 255), 0x7FFF);
  // Blue on top: the channel order follows the masks.
  gfx_SetPixelFormat(0x1F, 0x7E0, 0xF800);
  EXPECT_EQ(gfx_RgbToPixel16(0, 0, 255), 0xF800);
}

TEST(GfxColour, ZeroRedMaskKeepsThePreviousFormat) {
  dd_SetChannelMasks(0x7C00, 0x3E0, 0x1F, 0);
  gfx_InitPixelFormat();
  // With a red mask of 0 the second call returns before it sets anything, so the 5-5-5 format of
  // the first call must still be there.
  dd_SetChannelMasks(0, 0x7E0, 0x1F, 0);
  gfx_InitPixelFormat();
  EXPECT_EQ(gfx_PixelFormat.top.mask, 0x7C00u);
  EXPECT_EQ(gfx_RgbToPixel16(255, 255, 255), 0x7FFF);
}

TEST(GfxColour, FifteenBitWhiteConvertsTo565) {
  rebuild_565(0, 0, 0);
  // White 0x7FFF splits into bytes 0x7F and 0xFF. Green 31 doubles to 62, not 63, so bit 5 stays
  // clear and the sum is 0xFFDF.
  EXPECT_EQ(gfx_Convert555[1][0x7F] + gfx_Convert555[0][0xFF], 0xFFDFu);
  // Red 1, green 1, blue 1 in 5-5-5: green doubles into the 6-bit field.
  uint32_t p = (1 << 10) | (1 << 5) | 1;
  EXPECT_EQ(gfx_Convert555[1][p >> 8] + gfx_Convert555[0][p & 255], (1u << 11) | (2u << 5) | 1u);
}

TEST(GfxColour, ShadeRows) {
  for (Rgb haze : {Rgb{255, 255, 255}, Rgb{0, 0, 0}, Rgb{200, 30, 90}}) {
    rebuild_565(haze.r, haze.g, haze.b);
    // Rows 14 to 16 must give back every pixel unchanged, whatever the haze colour.
    for (int row : {14, 15, 16})
      for (uint32_t p = 0; p < 0x10000; ++p) ASSERT_EQ(shade(row, uint16_t(p)), p) << "row " << row;
    Rgb dark = split565(shade(0, 0xFFFF));
    EXPECT_EQ(dark.r, 2);
    EXPECT_EQ(dark.g, 5);
    EXPECT_EQ(dark.b, 2);
    for (int row = 17; row < 32; ++row) {
      Rgb w = split565(shade(row, 0xFFFF));
      // Past row 16 a full channel comes out one below its maximum, 30 of 31 or 62 of 63, for each
      // of the three haze colours.
      EXPECT_EQ(w.r, 30) << row;
      EXPECT_EQ(w.g, 62) << row;
      EXPECT_EQ(w.b, 30) << row;
    }
  }
  // Dark values rise towards the haze colour's share, further in later rows.
  rebuild_565(255, 255, 255);
  EXPECT_GT(split565(shade(31, 0)).r, split565(shade(17, 0)).r);
}

TEST(GfxColour, LevelTablesAndTheirAddressableRows) {
  uint8_t palette[768] = {};
  palette[3] = 255;  // entry 1 red
  palette[7] = 255;  // entry 2 green
  palette[9] = 40, palette[10] = 80, palette[11] = 160;
  gfx_SetPixelFormat(0xF800, 0x7E0, 0x1F);
  gfx_SetLightColour(255, 255, 255);
  gfx_SelectLightTarget();
  static uint16_t table[GFX_LIGHT_ROWS * 256];
  gfx_BuildLevelTable(palette, table);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table[i], 0) << "level 0 is black";
    EXPECT_EQ(table[16 * 256 + i], gfx_RgbToPixel16(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]));
  }
  // Entry 1 is pure red, so its red stays full while green climbs from 0 to about 59 of 63.
  Rgb top = split565(table[31 * 256 + 1]);
  EXPECT_EQ(top.r, 31);
  EXPECT_GT(top.g, 50);  // 120/128 of the way to white
  for (int row = 32; row < GFX_LIGHT_ROWS; ++row)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[row * 256 + i], table[31 * 256 + i]);
}

TEST(GfxColour, RebuildTakesTheCurrentPalette) {
  pal_Init();
  pal_CurrentPalette[5 * 3] = 255;
  rebuild_565(0, 0, 0);
  EXPECT_EQ(gfx_PaletteLookup[5], 0xF800u);
  EXPECT_EQ(gfx_GlyphColours[5], 0xF800u);
  EXPECT_EQ(gfx_GreenTable[255], 0x7E0u);
  // The first colour goes to entry 255 and the second to entry 0, so this ramp runs from black up
  // to white and replaces the palette's pixels checked above.
  gfx_SetTextColourRamp(255, 255, 255, 0, 0, 0);
  EXPECT_EQ(gfx_GlyphColours[0], 0u);
  Rgb near_white = split565(gfx_GlyphColours[255]);
  EXPECT_GE(near_white.g, 61);
}

}  // namespace
