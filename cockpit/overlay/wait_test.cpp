// The wait texts: where they go on the screen, the hardware renderer's second line, and when nothing is drawn.
#include "cockpit/overlay/wait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/gfx_font.h"
#include "graphics/hw3d.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/mem.h"
#include "tools/bin_writer.h"

namespace {

// A 640 x 480 16-bit screen in memory, a font whose glyphs are solid 3 x 5 cells of full ink (advance 4), and a game
// text table with the wait texts of 2, 3 and 4 characters.
class WaitText : public ::testing::Test {
 protected:
  void SetUp() override {
    // The main pool is made when no earlier test has done so, and TearDown leaves it in place for
    // later tests.
    if (!mem_GetPool(MEMMGR) || !mem_GetPool(MEMMGR)->base) {
      app_State.pool_main_size = 0x400000;
      ASSERT_EQ(mem_InitMainPool(), 0);
    }
    // The screen view and game texts are globals shared with other tests, so both are kept here
    // and put back by TearDown.
    saved_view_ = disp_ScreenView;
    saved_strings_ = bin_GameStrings;
    pixels_.assign(640 * 480, 0);
    draw_InitView(&disp_ScreenView, pixels_.data(), 640, 480, 2);
    draw_SetCurrentView(&disp_ScreenView);
    draw_Init();
    gfx_SetPixelFormat(0xF800, 0x07E0, 0x001F);
    sheet_.assign(4 * 5, 255);
    entries_.assign(256, _FONT_ENTRY{});
    // Every character from 0x20 up uses the same solid cell, so a drawn glyph lights 3 x 5 = 15
    // pixels whatever its letter.
    for (int32_t c = 0x20; c < 256; ++c) entries_[c] = {0, 3, 5, 1, 0};
    font_ = {sheet_.data(), entries_.data(), 4, 5, 0, 2, 0, 0};
    BINW_TABLE table;
    std::string error;
    // The three texts differ in length so that the lit pixel count tells which of them was drawn.
    ASSERT_TRUE(binw_Compile("422 = AB\n428 = CDE\n429 = FGHI\n", &table, &error)) << error;
    ASSERT_TRUE(binw_Build(table, &bytes_, &error)) << error;
    bin_SetGameStrings(bin_Relocate(bytes_.data(), static_cast<int32_t>(bytes_.size())));
    ASSERT_NE(bin_GameStrings, nullptr);
  }
  void TearDown() override {
    // The test's own table is freed while bin_GameStrings still points to it; only then does the
    // saved pointer return.
    if (bin_GameStrings) bin_Free(bin_GameStrings);
    bin_SetGameStrings(saved_strings_);
    hw3d_Active = 0;
    disp_ScreenView = saved_view_;
    draw_SetCurrentView(&disp_ScreenView);
  }
  // The lit pixels' columns and rows: first, last and count.
  struct Box {
    // The starting values lie outside the screen, so the first lit pixel replaces all four limits.
    // On a blank screen they stay as they are and lit is 0.
    int32_t x0 = 9999, y0 = 9999, x1 = -1, y1 = -1, lit = 0;
  };
  Box Lit() const {
    Box b;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x)
        if (pixels_[y * 640 + x]) {
          b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
          b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
          ++b.lit;
        }
    return b;
  }
  std::vector<uint16_t> pixels_;
  // font_ points into sheet_ and entries_, so neither may be resized once SetUp has built the
  // font.
  std::vector<uint8_t> sheet_, bytes_;
  std::vector<_FONT_ENTRY> entries_;
  _FONT font_{};
  _SCREEN_VIEW saved_view_;
  _TEXT_RESOURCE* saved_strings_ = nullptr;
};

TEST_F(WaitText, TheFirstLineIsCentred80PixelsAboveTheBottomInWhite) {
  ovl_WaitTextDraw(&font_);
  const Box b = Lit();
  EXPECT_EQ(b.lit, 2 * 15);
  // The top row is 480 - 80 = 400, and five glyph rows end at 404.
  EXPECT_EQ(b.y0, 400);
  EXPECT_EQ(b.y1, 404);
  // Two advances of 4 make 8 columns, starting at (640 - 8) / 2 = 316. The last lit column is 322,
  // as the fourth column of a cell stays blank, and 316 + 322 = 638.
  EXPECT_EQ(b.x0 + b.x1, 640 - 2) << "centred: two cells of 4 columns about the middle";
  EXPECT_EQ(pixels_[400 * 640 + b.x0], gfx_RgbToPixel16(255, 255, 255));
}

TEST_F(WaitText, TheHardwareRendererAddsItsLine40PixelsAboveTheBottom) {
  disp_ScreenView.hardware = 1;
  hw3d_Active = 1;
  ovl_WaitTextDraw(&font_);
  const Box b = Lit();
  EXPECT_EQ(b.lit, (2 + 3) * 15);
  EXPECT_EQ(b.y0, 400);
  // The second line starts at 480 - 40 = 440 and its fifth row is 444.
  EXPECT_EQ(b.y1, 444);
  int32_t second = 0;
  for (int32_t x = 0; x < 640; ++x) second += pixels_[440 * 640 + x] != 0;
  // One row of three glyphs lights 9 pixels; the four-character text 429 would light 12.
  EXPECT_EQ(second, 3 * 3) << "text 428 on a board without scan-line interleave";
}

TEST_F(WaitText, NothingWithoutTheGameTextsTheFontOrADrawableScreen) {
  ovl_WaitTextDraw(nullptr);
  _TEXT_RESOURCE* strings = bin_GameStrings;
  bin_SetGameStrings(nullptr);
  ovl_WaitTextDraw(&font_);
  // The table goes back before the next case, so that the null pixels alone stop the drawing
  // there, and TearDown can still free it.
  bin_SetGameStrings(strings);
  disp_ScreenView.pixels = nullptr;
  ovl_WaitTextDraw(&font_);
  disp_ScreenView.pixels = reinterpret_cast<uint8_t*>(pixels_.data());
  EXPECT_EQ(Lit().lit, 0);
}

}  // namespace
