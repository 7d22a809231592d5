// Font sheets from the builder: read back through the game's picture loader and font table
// builder, every code in its place with its cell width; the demo installation holds them all.
#include "tools/font_writer.h"

#include <gtest/gtest.h>

#include "graphics/gfx_font.h"
#include "shell/efile.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/content.h"

TEST(FontSheets, ARenderedSheetGivesEveryCodeItsCellWidth) {
  testkit_InitPools();
  TestFolder folder;
  FONTW_SHEET sheet;
  std::string error;
  ASSERT_TRUE(fontw_Render(fontw_GameSheets()[0], &sheet, &error)) << error;
  testkit_WriteFile("SHEET.PCX", fontw_PcxBytes(sheet));
  _FONT font{};
  ASSERT_NE(gfx_LoadFont("SHEET.PCX", &font, FONT_BUILD), nullptr);
  EXPECT_EQ(font.width, sheet.width);
  EXPECT_EQ(font.height, sheet.height);
  EXPECT_EQ(font.glyph_count, 255);  // 256 glyphs, counted in a byte
  EXPECT_EQ(font.spacing, 1);
  EXPECT_EQ(font.baseline, sheet.baseline);
  for (int32_t code = 0; code < 256; ++code) {
    const _FONT_ENTRY& e = font.glyphs[code];
    ASSERT_EQ(e.present, 1) << code;
    EXPECT_EQ(e.x, sheet.cell_x[code]) << code;
    EXPECT_EQ(e.width, sheet.cell_width[code]) << code;
    EXPECT_EQ(e.height, sheet.band_height) << code;
  }
  // Letters have ink and their own widths; "i" is narrower than "W".
  EXPECT_LT(font.glyphs['i'].width, font.glyphs['W'].width);
  EXPECT_EQ(gfx_MeasureString("Wi", &font), font.glyphs['W'].width + font.glyphs['i'].width);
  bool inked = false;
  for (int32_t y = 0; y < sheet.band_height; ++y)
    for (int32_t x = 0; x < font.glyphs['W'].width; ++x)
      inked |= font.sheet[(font.glyphs['W'].y + y) * font.width + font.glyphs['W'].x + x] >= FONTW_INK_FIRST;
  EXPECT_TRUE(inked);
  gfx_FreeFont(&font);
}

TEST(FontSheets, TheDemoInstallationHoldsEverySheetTheGameLoads) {
  testkit_InitPools();
  TestFolder folder;
  ASSERT_EQ(content_WriteDemoInstallation(folder.path() + "/demo"), 0);
  file_ResetState();
  _KVF_STRUCT* archive = kvf_Open((folder.path() + "/demo/ZEPHR.KVF").c_str());
  ASSERT_NE(archive, nullptr);
  kvf_AddToSlot(archive);
  for (const char* name : {"small640.pcx", "small320.pcx", "arial11n.pcx", "key11bna.pcx", "key13bna.pcx",
                           "key16bna.pcx", "AMHUR_18.PCX"}) {
    _FONT font{};
    ASSERT_NE(gfx_LoadFont(name, &font, FONT_BUILD | FONT_GREY), nullptr) << name;
    EXPECT_GT(gfx_MeasureString("Zephr Corvex", &font), 40) << name;
    // The brightest ink is full white for the grey ramps.
    uint8_t brightest = 0;
    for (int32_t i = 0; i < font.width * font.height; ++i) brightest = std::max(brightest, font.sheet[i]);
    EXPECT_EQ(brightest, 255) << name;
    gfx_FreeFont(&font);
  }
  file_ResetState();
}
