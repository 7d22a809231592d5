// Tests of the palette searches, shade tables, palette references, remap files and the tint.
#include "graphics/pal.h"

#include <cstring>

#include "graphics/dd.h"
#include "graphics/gfx_colour.h"
#include "graphics/gfx_test_support.h"
#include "graphics/img.h"
#include "graphics/rast_tables.h"
#include "tools/bmp_writer.h"

namespace {

// Exercises the palette code with small palettes whose right answers can be worked out by hand: a
// colour cube for the searches and shade rows, a few chosen bytes elsewhere. The fixture gives the
// tests fresh memory, a 5-6-5 pixel format and a neutral tint, because the tint is a global that
// outlasts a single test. Tests that build references take the block count first, free what they
// made and compare, so a leak on a failure path shows up as well as a wrong colour.
class Pal : public ::testing::Test {
 protected:
  TestFolder folder_;  // the test's files go into a fresh folder
  void SetUp() override {
    test_FreshMemory();
    pal_Init();
    gfx_SetPixelFormat(0xF800, 0x7E0, 0x1F);
    pal_SetTint(128, 128, 128, 128, 128);
  }
};

// Entries 1-216 a 6 x 6 x 6 cube (1 black, 216 white), 217-255 copies of white.
void cube_palette(uint8_t* p) {
  // Index 0 stays black just like entry 1, so a test can tell whether a search passes over index
  // 0.
  std::memset(p, 0, 768);
  for (int i = 0; i < 216; ++i) {
    // Red changes slowest and blue fastest, so the colour with steps (r, g, b) sits at 1 + 36r +
    // 6g + b; full red is 1 + 5 * 36 = 181.
    p[(i + 1) * 3] = uint8_t((i / 36) * 51);
    p[(i + 1) * 3 + 1] = uint8_t((i / 6 % 6) * 51);
    p[(i + 1) * 3 + 2] = uint8_t((i % 6) * 51);
  }
  for (int i = 217; i < 256; ++i) std::memset(p + i * 3, 255, 3);
}

// A colour-remap file: 64 offsets, each cell's list holding the given candidates.
Bytes colour_map(const Bytes& candidates) {
  // The offsets fill the first 256 bytes, so cell 0's list starts at 256; with two candidates a
  // list takes 3 bytes and cell 1's starts at 259.
  Bytes f(256);
  for (int cell = 0; cell < 64; ++cell) {
    uint32_t at = uint32_t(f.size());
    for (int i = 0; i < 4; ++i) f[cell * 4 + i] = uint8_t(at >> (8 * i));
    f.push_back(uint8_t(candidates.size()));
    f.insert(f.end(), candidates.begin(), candidates.end());
  }
  return f;
}

TEST_F(Pal, BlackMatchesTheFirstBlackAboveIndexZero) {
  std::memset(pal_CurrentPalette, 200, 768);
  std::memset(pal_CurrentPalette, 0, 3);
  std::memset(pal_CurrentPalette + 4 * 3, 0, 3);
  std::memset(pal_CurrentPalette + 9 * 3, 0, 3);
  EXPECT_EQ(pal_NearestColour(0, 0, 0), 4);
  // The entries of 200 tie at the same distance, and the lowest index above 0 wins.
  EXPECT_EQ(pal_NearestColour(190, 201, 199), 1);
  EXPECT_EQ(pal_ScratchColour[0], 190);
}

TEST_F(Pal, ShadeTableRows) {
  cube_palette(pal_CurrentPalette);
  // The scratch colour is one the cube holds exactly, which makes the last row's result for white
  // predictable.
  pal_ScratchColour[0] = 255, pal_ScratchColour[1] = 0, pal_ScratchColour[2] = 0;
  _SHADE_TABLE* t = pal_BuildShadeTable();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(t) & 0xFFFF, 0u);
  for (int row = 0; row < 32; ++row) EXPECT_EQ(t->rows[row][0], 0) << row;
  for (int i = 1; i < 256; ++i) EXPECT_EQ(t->rows[0][i], 1) << i;
  for (int i = 1; i <= 216; ++i) {
    // Entries 217-255 are left out because they repeat white, so their nearest entry need not be
    // themselves.
    EXPECT_EQ(t->rows[15][i], i);
    EXPECT_EQ(t->rows[16][i], i);
  }
  EXPECT_EQ(t->rows[31][216], 1 + 5 * 36);  // white all but 1/65536 of the way to red
  draw_InstallShadeTable();
  EXPECT_NE(rast_Tables.shade8, nullptr);
  EXPECT_NE(rast_Tables.shade8, t);
}

TEST_F(Pal, TintCurves) {
  pal_BuildTintCurves(128, 128, 128, 128);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(pal_TintCurves()[0][i], i);
  pal_BuildTintCurves(255, 128, 128, 128);
  // bend[64] is round(sqrt(255 * 64) - 64) = 64 and d is 127, so the curve gives 64 + ((64 * 2 *
  // 127) >> 8) = 64 + 63 = 127.
  EXPECT_EQ(pal_TintCurves()[1][64], 127);
  EXPECT_EQ(pal_TintCurves()[1][255], 255);
  pal_BuildTintCurves(0, 128, 128, 128);
  EXPECT_LT(pal_TintCurves()[2][64], 64);
  EXPECT_EQ(pal_TintCurves()[2][0], 0);
  pal_BuildTintCurves(128, 64, 128, 256);
  // 200 * 64 >> 7 = 100 for red, while blue's 200 * 256 >> 7 = 400 is clamped to 255.
  EXPECT_EQ(pal_TintCurves()[0][200], 100);
  EXPECT_EQ(pal_TintCurves()[2][200], 255);

  pal_SetTint(128, 0, 128, 128, 128);
  // Grey is (200 + 2 * 100 + 0) >> 2 = 100. Saturation 0 pulls the three channels onto it, and the
  // neutral curves leave it unchanged.
  uint8_t r = 200, g = 100, b = 0;
  pal_TintColour(&r, &g, &b);
  EXPECT_EQ(r, 100);
  EXPECT_EQ(g, 100);
  EXPECT_EQ(b, 100);
}

TEST_F(Pal, ReferenceFromBgraTintsEveryColourAndBuildsItsTables) {
  Bytes bgra(1024);
  for (int i = 0; i < 256; ++i)
    bgra[i * 4] = 10, bgra[i * 4 + 1] = uint8_t(i), bgra[i * 4 + 2] = 250, bgra[i * 4 + 3] = 99;
  const uint32_t blocks = test_BlocksInUse();
  PALREF* p = pal_PalrefFromBgra(bgra.data());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pal_PalrefList.head, p);
  EXPECT_EQ(pal_PalrefList.count, 1);
  EXPECT_EQ(p->palette[3], 250);
  EXPECT_EQ(p->palette[5], 10);
  // The haze and light colours must be set before the tint call, which is where the level tables
  // are built.
  gfx_SetHazeColour(0, 0, 255);
  gfx_SetLightColour(255, 0, 0);
  pal_TintAllPalrefs(0, 128, 128, 128, 128);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(p->used[i], 0);
    ASSERT_LT(p->tinted[i * 3], p->palette[i * 3]) << i;
    ASSERT_EQ(p->master[i], gfx_RgbToPixel16(p->tinted[i * 3], p->tinted[i * 3 + 1], p->tinted[i * 3 + 2]));
  }
  // The light table blends towards the haze colour, the haze table towards the light colour.
  EXPECT_GE(p->light[31 * 256 + 7] & 0x1F, 29u);
  EXPECT_LT(p->light[31 * 256 + 7] >> 11, 5u);
  EXPECT_GE(p->haze[31 * 256 + 7] >> 11, 29u);
  EXPECT_LT(p->haze[31 * 256 + 7] & 0x1F, 5u);
  EXPECT_EQ(p->light[63 * 256 + 7], p->light[31 * 256 + 7]);

  pal_MakePalrefCurrent(p, 2);
  EXPECT_EQ(rast_Tables.palette16, p->master);
  EXPECT_EQ(rast_Tables.shade16, p->haze);
  pal_MakePalrefCurrent(p, 1);
  EXPECT_EQ(rast_Tables.shade16, p->light);
  EXPECT_EQ(pal_PalrefList.current, p);
  pal_FreeAllPalrefs();
  EXPECT_EQ(pal_PalrefList.count, 0);
  // The reference's light table was still installed, so freeing it has to bring the default tables
  // back.
  EXPECT_EQ(rast_Tables.palette16, gfx_PaletteLookup);
  EXPECT_EQ(test_BlocksInUse(), blocks);
}

TEST_F(Pal, LoadedReferenceUsesItsRemapFilesOnlyAsACheckedPair) {
  cube_palette(pal_ImagePalette);
  Bytes pixels = {1, 2, 3, 3, 200, 1};
  img_Info.width = 3;
  img_Info.height = 2;
  ASSERT_EQ(img_SavePcx("palref_a.pcx", pixels.data()), 0);
  std::remove("palref_a.CR1");
  std::remove("palref_a.CR2");
  // Counted after the picture is written, so the comparisons cover just the loading and freeing of
  // references.
  const uint32_t blocks = test_BlocksInUse();

  // One flag covers both tables, since a sound first file must be dropped when the second is
  // absent or fails its check.
  struct Case {
    const char* what;
    bool cr1, cr2;
    Bytes second;
    bool loaded;
  } cases[] = {
      {"no files", false, false, {}, false},
      {"only the first file", true, false, {}, false},
      {"both files", true, true, colour_map({7, 9}), true},
      {"second file cut", true, true, Bytes(100, 0), false},
      {"second file with an offset past its end", true, true,
       [] {
         Bytes f = colour_map({7});
         // This is the low byte of cell 10's offset. One-candidate lists take 2 bytes, so the
         // offset was 256 + 20 = 276 (0x114) and becomes 0x1FF = 511, past the end of the 384-byte
         // file.
         f[40] = 0xFF;
         return f;
       }(),
       false},
      {"second file with an empty list", true, true, colour_map({}), false},
  };
  for (const Case& c : cases) {
    std::remove("palref_a.CR1");
    std::remove("palref_a.CR2");
    if (c.cr1) test_WriteFile("palref_a.CR1", colour_map({5}));
    if (c.cr2) test_WriteFile("palref_a.CR2", c.second);
    PALREF* p = pal_LoadPalref("palref_a.pcx");
    ASSERT_NE(p, nullptr) << c.what;
    EXPECT_EQ(p->cr1 != nullptr, c.loaded) << c.what;
    EXPECT_EQ(p->cr2 != nullptr, c.loaded) << c.what;
    EXPECT_EQ(p->used[1] + p->used[2] + p->used[3] + p->used[200], 4) << c.what;
    EXPECT_EQ(p->used[0] + p->used[4], 0) << c.what;
    if (c.loaded) {
      pal_SelectPalrefRemap(p, 2);
      uint8_t white[3] = {255, 255, 255};
      // Candidate 9 (0, 51, 102) is nearer to white than 7 (0, 51, 0); the cube's true white at
      // 216 is not in the list.
      EXPECT_EQ(pal_FindNearest(white, p->palette), 9) << "only the cell's candidates count";
    } else {
      pal_SelectPalrefRemap(p, 1);
      uint8_t black[3] = {0, 0, 0};
      // Entries 1 and 2 are marked used and index 0 is passed over. Entry 7 (0, 51, 0) ties with
      // 37 (51, 0, 0) and comes first.
      EXPECT_EQ(pal_FindNearest(black, p->palette), 7) << "the nearest unused colour";
      pal_SelectPalrefRemap(p, 2);
      uint8_t grey[3] = {40, 40, 40};
      // Entry 2 (0, 0, 51) has squared distance 3321 against 4800 for black; a search of the whole
      // palette would find 44 (51, 51, 51) instead.
      EXPECT_EQ(pal_FindNearest(grey, p->palette), 2) << "the nearest used colour";
    }
    pal_FreePalref(p);
    EXPECT_EQ(pal_PalrefList.count, 0);
    EXPECT_EQ(test_BlocksInUse(), blocks) << c.what;
  }
  // The last case leaves the used-colour search selected; 0 goes back to the whole palette.
  pal_SelectMatchMode(0);
  EXPECT_EQ(pal_LoadPalref("palref_missing.pcx"), nullptr);
  EXPECT_EQ(test_BlocksInUse(), blocks);
  // A 4-bit picture's packed bytes are no colour indices: it gives no reference.
  BMPW_INDEXED packed{8, 2, 4, Bytes(16, 3), Bytes(16 * 3, 60)};
  test_WriteFile("palref_b.bmp", bmpw_BuildIndexed(packed));
  EXPECT_EQ(pal_LoadPalref("palref_b.bmp"), nullptr);
  EXPECT_EQ(pal_PalrefList.count, 0);
  EXPECT_EQ(test_BlocksInUse(), blocks);
}

TEST_F(Pal, RangesReachTheBackEndAndUnlistedReferencesFreeAlone) {
  const uint8_t colours[6] = {10, 20, 30, 40, 50, 60};
  pal_SetRange(colours, 5, 2);
  EXPECT_EQ(pal_CurrentPalette[5 * 3], 10);
  EXPECT_EQ(pal_CurrentPalette[6 * 3 + 2], 60);
  EXPECT_EQ(dd_PaletteEntries()[6].blue, 60);
  pal_SetRange(colours, 255, 2);  // only what fits
  EXPECT_EQ(pal_CurrentPalette[255 * 3 + 2], 30);

  uint8_t rgb[768] = {};
  const uint32_t blocks = test_BlocksInUse();
  // The buffer is a temporary that is gone after this statement, so the reference must hold its
  // own copy of the colours.
  PALREF* listed = pal_PalrefFromBgra(Bytes(1024, 9).data());
  // This one is not linked into the list, so freeing it must leave the count and the listed
  // reference alone.
  PALREF* alone = pal_CreatePalref(rgb);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(pal_PalrefList.count, 1);
  pal_FreePalref(alone);
  EXPECT_EQ(pal_PalrefList.count, 1);
  EXPECT_EQ(pal_PalrefList.head, listed);
  pal_FreePalref(listed);
  EXPECT_EQ(pal_PalrefList.head, nullptr);
  EXPECT_EQ(test_BlocksInUse(), blocks);
}

TEST_F(Pal, RemapTables) {
  uint8_t source[768] = {}, target[768] = {};
  cube_palette(target);
  source[3] = 250, source[4] = 5, source[5] = 0;  // entry 1: nearly red
  source[6] = 0, source[7] = 0, source[8] = 0;    // entry 2: black
  Bytes pixels = {0, 1, 2, 1};
  pal_RemapPixels(target, source, pixels.data(), int(pixels.size()));
  // Source entries 0 and 2 are both black, yet index 0 stays 0 while 2 goes to the cube's black at
  // 1.
  EXPECT_EQ(pixels, (Bytes{0, 1 + 5 * 36, 1, 1 + 5 * 36}));
  EXPECT_EQ(pal_RemapTable[0], 0);
}

}  // namespace
