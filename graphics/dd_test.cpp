// Video back end: channel masks, palettes, present hooks and dirty rectangles, the planar
// and doubled presents, and frames read back from the layer.
#include "graphics/dd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/display_fixture.h"
#include "platform/plat_video.h"

namespace {

// Draws known pixels through the display manager or straight into the render surface, presents
// them, and compares the frame the video layer reports with colours worked out here. The usual
// path is set a mode, lock, write, unlock, flip, read back; 8-bit cases also install a palette
// after the mode is set. The helpers supply the expected side: one widens a channel to 8 bits, one
// gives the colour of a ramp palette index. The hooks and tests share a text log, which a test
// clears before it presents.
std::vector<uint32_t> last_frame(int32_t* w, int32_t* h) {
  // Room for the largest frame the layer may hand back; the tests go up to 800 x 600. A failed
  // read gives an empty vector, so callers that check the size or width first stop before
  // indexing.
  std::vector<uint32_t> pixels(1024 * 768);
  if (!plat_VideoLastFrame(pixels.data(), static_cast<int32_t>(pixels.size()), w, h)) return {};
  pixels.resize(static_cast<size_t>(*w) * *h);
  return pixels;
}

// Adding half of max rounds to the nearest value: 16 of 31 gives (4080 + 15) / 31 = 132.
uint32_t expand(uint32_t value, uint32_t max) { return (value * 255 + max / 2) / max; }

// A palette whose entry i is (i, 255 - i, i / 2).
void ramp_palette(uint8_t* rgb) {
  for (int32_t i = 0; i < 256; ++i) {
    rgb[i * 3] = static_cast<uint8_t>(i);
    rgb[i * 3 + 1] = static_cast<uint8_t>(255 - i);
    rgb[i * 3 + 2] = static_cast<uint8_t>(i / 2);
  }
}

// Entries 0 and 255 are special because the back end pins them to black and white whatever the
// ramp holds. Index 200 gives red 200, green 55, blue 100, so 0xC83764.
uint32_t ramp_colour(uint32_t i) {
  if (i == 0) return 0;
  if (i == 255) return 0xFFFFFF;
  return (i << 16) | ((255 - i) << 8) | (i / 2);
}

std::string g_hooks;
// Needs a 16-bit mode, since it writes the first pixel as one 16-bit value.
void pre_hook(int32_t w, int32_t h) {
  g_hooks += "pre " + std::to_string(w) + "x" + std::to_string(h) + ";";
  // Written before the present: part of this frame.
  static_cast<uint16_t*>(dd_LockRenderSurface())[0] = 0x7FFF;
  dd_UnlockRenderSurface();
}
// The write stays in the render surface, so it can only turn up in the next present.
void post_hook(int32_t, int32_t) {
  g_hooks += "post;";
  // Written after the present: not part of this frame.
  static_cast<uint16_t*>(dd_LockRenderSurface())[1] = 0x7FFF;
  dd_UnlockRenderSurface();
}

}  // namespace

TEST_F(DisplayTest, ChannelMasksFollowTheMode) {
  uint32_t r, g, b, a;
  dd_GetChannelMasks(&r, &g, &b, &a);
  EXPECT_EQ(r, 0x7C00u);
  EXPECT_EQ(g, 0x3E0u);
  EXPECT_EQ(b, 0x1Fu);
  EXPECT_EQ(a, 0u);
  // Full screen takes the primary's masks.
  ASSERT_EQ(disp_SetMode(DISP_WINDOWED, 0, 0, 0, 0, 0), 0);
  // The mask names the windowed field alone, so the zeros passed for size and depth were ignored
  // and the mode stayed 640 x 480 at 16 bits.
  dd_GetChannelMasks(&r, &g, &b, &a);
  EXPECT_EQ(r, 0xF800u);
  EXPECT_EQ(g, 0x7E0u);
  EXPECT_EQ(b, 0x1Fu);
  EXPECT_TRUE(dd_IsFullScreen());
  EXPECT_FALSE(dd_IsWindowed());
  ASSERT_EQ(disp_SetMode(DISP_WINDOWED, 0, 0, 0, 1, 0), 0);
  dd_GetChannelMasks(&r, &g, &b, &a);
  EXPECT_EQ(r, 0x7C00u);
  EXPECT_FALSE(dd_IsFullScreen());
}

TEST_F(DisplayTest, PaletteKeepsEntryZeroBlackAndEntry255White) {
  uint8_t rgb[768];
  std::memset(rgb, 0x80, sizeof(rgb));
  dd_SetPalette(rgb);
  // The pointer is kept across the later palette change, so the checks on entry 200 also need it
  // to refer to the live entries, not to a snapshot.
  const DD_PALETTE_ENTRY* e = dd_PaletteEntries();
  EXPECT_EQ(e[0].red + e[0].green + e[0].blue, 0);
  // The AND is 255 only when the three channels are 255, just as the sum above is 0 only when they
  // are 0.
  EXPECT_EQ(e[255].red & e[255].green & e[255].blue, 255);
  EXPECT_EQ(e[255].flags, 0);
  EXPECT_EQ(e[1].red, 0x80);
  EXPECT_EQ(e[1].flags, 1);
  EXPECT_EQ(e[254].blue, 0x80);
  // Scaled for fades, and mirrored into the windowed image's colour table (blue first).
  ramp_palette(rgb);
  // A factor of 128 halves the entries and rounds down: entry 200 is (200, 55, 100) and becomes
  // (100, 27, 50).
  dd_SetPaletteScaled(rgb, 128);
  EXPECT_EQ(e[200].red, 100);
  EXPECT_EQ(e[200].green, 27);
  const uint8_t* table = dd_ColourTable();
  EXPECT_EQ(table[200 * 4], 50);
  EXPECT_EQ(table[200 * 4 + 2], 100);
  EXPECT_EQ(table[255 * 4 + 1], 255);
  // Applied at 8 bits per pixel, the layer shows the same entries.
  ASSERT_EQ(disp_SetMode(DISP_BYTES, 0, 0, 1, 0, 0), 0);
  dd_SetAndApplyPalette(rgb);
  uint8_t shown[768];
  plat_VideoGetPalette(shown);
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(shown[255 * 3 + 1], 255);
  // Full strength again: the unscaled palette replaced the halved one.
  EXPECT_EQ(shown[17 * 3 + 1], 255 - 17);
}

TEST_F(DisplayTest, PresentHooksRunAroundThePresent) {
  // Starts from black, so a white pixel in the frame can only come from a hook.
  disp_Clear();
  dd_SetPrePresentHook(pre_hook);
  dd_SetPostPresentHook(post_hook);
  g_hooks.clear();
  disp_Flip();
  // Removed before the checks, because a failing ASSERT leaves the test at once.
  dd_SetPrePresentHook(nullptr);
  dd_SetPostPresentHook(nullptr);
  EXPECT_EQ(g_hooks, "pre 640x480;post;");
  int32_t w = 0, h = 0;
  std::vector<uint32_t> frame = last_frame(&w, &h);
  ASSERT_EQ(frame.size(), 640u * 480u);
  EXPECT_EQ(frame[0], 0xFFFFFFu);
  EXPECT_EQ(frame[1], 0u);
  // Without hooks nothing but the present runs.
  g_hooks.clear();
  disp_Flip();
  EXPECT_EQ(g_hooks, "");
  // The second pixel, written by the post hook after the first present, shows now.
  EXPECT_EQ(last_frame(&w, &h)[1], 0xFFFFFFu);
}

TEST_F(DisplayTest, PresentingARectangleKeepsTheDirtyRectangles) {
  ASSERT_EQ(disp_SetMode(DISP_WINDOWED, 0, 0, 0, 0, 0), 0);
  dd_SetPrePresentHook(pre_hook);
  g_hooks.clear();
  disp_Lock();
  auto* pixels = reinterpret_cast<uint16_t*>(disp_ScreenView.pixels);
  pixels[0] = 0xF800;    // inside the rectangle
  pixels[639] = 0x001F;  // outside it
  disp_Unlock();
  PLAT_RECT rect{0, 0, 10, 10};
  // The rectangle ends before column 10, so pixel 0 is shown and pixel 639, the last of the same
  // row, is not.
  dd_PresentRect(&rect);
  dd_SetPrePresentHook(nullptr);
  EXPECT_EQ(g_hooks, "");
  PLAT_RECT dst, src;
  dd_GetDirtyRects(&dst, &src);
  // Still the whole frame, not the 10 x 10 rectangle.
  EXPECT_EQ(dst.right, 640);
  EXPECT_EQ(src.bottom, 480);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> frame = last_frame(&w, &h);
  ASSERT_EQ(w, 640);
  EXPECT_EQ(frame[0], 0xFF0000u);
  EXPECT_EQ(frame[639], 0u);
}

TEST_F(DisplayTest, NothingIsPresentedWithoutTheFocus) {
  // Presents a black frame first, so that the read-back without the focus has a known picture to
  // find.
  disp_Clear();
  disp_Flip();
  disp_Lock();
  reinterpret_cast<uint16_t*>(disp_ScreenView.pixels)[5] = 0x7FFF;
  disp_Unlock();
  app_State.focus = 0;
  disp_Flip();
  int32_t w = 0, h = 0;
  EXPECT_EQ(last_frame(&w, &h)[5], 0u);
  app_State.focus = 1;
  // The pixel was not drawn again: the surface kept it while presenting was held back.
  disp_Flip();
  EXPECT_EQ(last_frame(&w, &h)[5], 0xFFFFFFu);
}

TEST_F(DisplayTest, PatternsComeBackFromThePresentedFrame) {
  for (int32_t windowed = 1; windowed >= 0; --windowed) {
    // 16 bits: every channel value of the mode's masks.
    ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, 640, 480, 2, windowed, 0), 0);
    // Read after the mode change, since a window and the full screen can have different masks.
    uint32_t rm, gm, bm, am;
    dd_GetChannelMasks(&rm, &gm, &bm, &am);
    disp_Lock();
    ASSERT_NE(disp_ScreenView.pixels, nullptr);
    for (int32_t y = 0; y < 480; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(disp_ScreenView.pixels + y * disp_ScreenView.pitch);
      for (int32_t x = 0; x < 640; ++x) row[x] = static_cast<uint16_t>(x * 97 + y * 31);
    }
    disp_Unlock();
    disp_Flip();
    int32_t w = 0, h = 0;
    std::vector<uint32_t> frame = last_frame(&w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        // The cast repeats the wrap of the stored value: the last pixel computes 639 * 97 + 479 *
        // 31 = 76832, which is 11296 in 16 bits.
        uint32_t p = static_cast<uint16_t>(x * 97 + y * 31);
        // Shifting mask and pixel by the mask's lowest set bit gives the value and its maximum:
        // 0xF800 shifts by 11 and leaves 31, 0x7E0 shifts by 5 and leaves 63.
        uint32_t r = expand((p & rm) >> __builtin_ctz(rm), rm >> __builtin_ctz(rm));
        uint32_t g = expand((p & gm) >> __builtin_ctz(gm), gm >> __builtin_ctz(gm));
        // Blue starts at bit 0 in both layouts, so its mask is already the maximum.
        uint32_t b = expand(p & bm, bm);
        if (frame[y * 640 + x] != ((r << 16) | (g << 8) | b)) wrong++;
      }
    }
    EXPECT_EQ(wrong, 0) << "16 bits, windowed " << windowed;

    // 8 bits: indices through the palette.
    ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, 320, 240, 1, windowed, 0), 0);
    uint8_t rgb[768];
    ramp_palette(rgb);
    dd_SetAndApplyPalette(rgb);
    disp_Lock();
    for (int32_t y = 0; y < 240; ++y) {
      for (int32_t x = 0; x < 320; ++x)
        disp_ScreenView.pixels[y * disp_ScreenView.pitch + x] = static_cast<uint8_t>(x ^ y);
    }
    disp_Unlock();
    disp_Flip();
    frame = last_frame(&w, &h);
    ASSERT_EQ(w, 320);
    wrong = 0;
    for (int32_t y = 0; y < 240; ++y) {
      for (int32_t x = 0; x < 320; ++x) {
        // The index wraps at 256 on both sides: x = 256, y = 0 gives 0, which is black.
        if (frame[y * 320 + x] != ramp_colour(static_cast<uint8_t>(x ^ y))) wrong++;
      }
    }
    EXPECT_EQ(wrong, 0) << "8 bits, windowed " << windowed;
  }
  // Known values of the 5-6-5 primary.
  EXPECT_EQ(expand(31, 31), 255u);
  EXPECT_EQ(expand(32, 63), 130u);
}

TEST_F(DisplayTest, APaletteChangeShowsTheLastFrameAtOnce) {
  ASSERT_EQ(disp_SetMode(DISP_BYTES, 0, 0, 1, 0, 0), 0);
  uint8_t rgb[768] = {};
  rgb[7 * 3] = 200;
  dd_SetAndApplyPalette(rgb);
  disp_Lock();
  // One run of bytes covers the picture because rows at this width are taken to have no padding.
  std::memset(disp_ScreenView.pixels, 7, 640 * 480);
  disp_Unlock();
  disp_Flip();
  int32_t w = 0, h = 0;
  EXPECT_EQ(last_frame(&w, &h)[1000], 0xC80000u);
  rgb[7 * 3] = 0;
  rgb[7 * 3 + 2] = 90;
  dd_SetAndApplyPalette(rgb);
  // No flip comes between the palette change and this read, so the same index 7 must already show
  // the new blue, 90 = 0x5A.
  EXPECT_EQ(last_frame(&w, &h)[1000], 0x00005Au);
}

TEST_F(DisplayTest, PlanarPresentCyclesThreePages) {
  // The depth is set before the mode, which is made with the depth in force.
  dd_SetBitsPerPixel(8);
  ASSERT_EQ(dd_SetModeEx(320, 240, 0, 320, 240), 0);
  uint8_t rgb[768];
  ramp_palette(rgb);
  dd_SetAndApplyPalette(rgb);
  auto* pixels = static_cast<uint8_t*>(dd_LockRenderSurface());
  ASSERT_NE(pixels, nullptr);
  for (int32_t i = 0; i < 320 * 240; ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  dd_UnlockRenderSurface();
  int32_t starts[4];
  for (int32_t& start : starts) {
    dd_PresentPlanar();
    start = dd_PlanarStart();
  }
  EXPECT_EQ(starts[0], 0);
  // 0x4B00 is 19200, a quarter of the 320 x 240 = 76800 pixels; the fourth present returns to page
  // 0.
  EXPECT_EQ(starts[1], 0x4B00);
  EXPECT_EQ(starts[2], 0x9600);
  EXPECT_EQ(starts[3], 0);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> frame = last_frame(&w, &h);
  ASSERT_EQ(w, 320);
  int32_t wrong = 0;
  for (int32_t i = 0; i < 320 * 240; ++i) wrong += frame[i] != ramp_colour(static_cast<uint8_t>(i * 7));
  EXPECT_EQ(wrong, 0);
}

TEST_F(DisplayTest, PixelDoublingFillsTwoByTwoBlocks) {
  EXPECT_EQ(dd_UsePixelDoubling(), -1);  // in a window
  dd_SetBitsPerPixel(8);
  // The display is twice the render size in both directions, which is what doubling fills.
  ASSERT_EQ(dd_SetModeEx(640, 480, 0, 320, 240), 0);
  ASSERT_EQ(dd_UsePixelDoubling(), 0);
  uint8_t rgb[768];
  ramp_palette(rgb);
  dd_SetAndApplyPalette(rgb);
  auto* pixels = static_cast<uint8_t*>(dd_LockRenderSurface());
  ASSERT_NE(pixels, nullptr);
  // Values run from 1 to 251, so the pinned entries 0 and 255 are not used. A row starts 320 % 251
  // = 69 steps on from the one above, so a wrong row shows up.
  for (int32_t i = 0; i < 320 * 240; ++i) pixels[i] = static_cast<uint8_t>(i % 251 + 1);
  dd_UnlockRenderSurface();
  dd_Present();
  int32_t w = 0, h = 0;
  std::vector<uint32_t> frame = last_frame(&w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  int32_t wrong = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      // Display pixel (3, 5) comes from render pixel (1, 2): 2 * 320 + 1 = 641, 641 % 251 + 1 =
      // 140.
      wrong += frame[y * 640 + x] != ramp_colour(static_cast<uint8_t>(((y / 2) * 320 + x / 2) % 251 + 1));
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(DisplayTest, DoubleBufferedFullScreenPresentsThroughTheBackBuffer) {
  // Set before the mode change, so the full-screen mode is made with it.
  dd_SetDoubleBuffered(1);
  ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, 800, 600, 2, 0, 0), 0);
  disp_Lock();
  // The bottom right pixel is the last one copied, so a present that stops short misses it.
  reinterpret_cast<uint16_t*>(disp_ScreenView.pixels)[800 * 599 + 799] = 0x07E0;
  disp_Unlock();
  disp_Flip();
  dd_SetDoubleBuffered(0);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> frame = last_frame(&w, &h);
  ASSERT_EQ(w, 800);
  EXPECT_EQ(frame[800 * 599 + 799], 0x00FF00u);
}

TEST_F(DisplayTest, TheWindowShowsThePresentedFrame) {
  if (plat_IsHeadless()) GTEST_SKIP() << "needs a display (run under a virtual X server)";
  plat_ShowWindow(app_State.main_window, SW_SHOWNORMAL);
  disp_FitWindow(app_State.main_window, 640, 480);
  PLAT_MSG msg;
  // Gives the window repeated chances to handle the show and the resize before anything is drawn.
  for (int32_t i = 0; i < 50; ++i) {
    while (plat_PeekMessage(&msg, 0, 0, true)) plat_DispatchMessage(&msg);
    plat_WaitMessage(10);
  }
  // Set after the messages have run, since presenting does nothing without the focus.
  app_State.focus = 1;
  disp_Lock();
  for (int32_t y = 0; y < 480; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(disp_ScreenView.pixels + y * disp_ScreenView.pitch);
    // Sixteen by sixteen cells in the window's 5-5-5 layout, blue always full: x = 80, y = 60
    // gives 2 << 10 | 2 << 5 | 31 = 0x85F.
    for (int32_t x = 0; x < 640; ++x) row[x] = static_cast<uint16_t>((x / 40) << 10 | (y / 30) << 5 | 0x1F);
  }
  disp_Unlock();
  disp_Flip();
  std::vector<uint32_t> screen(2048 * 2048);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(plat_VideoReadScreen(screen.data(), static_cast<int32_t>(screen.size()), &w, &h));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  int32_t fw = 0, fh = 0;
  std::vector<uint32_t> frame = last_frame(&fw, &fh);
  int32_t wrong = 0;
  for (int32_t i = 0; i < 640 * 480; ++i) wrong += screen[i] != frame[i];
  EXPECT_EQ(wrong, 0);
}
