// Tests of the clipped byte pixel and the viewport tint.
#include "graphics/util_pixel.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"

namespace {

// Makes buffer (width x height pixels of bytes each) the current target with a clip rectangle.
void use_target(void* buffer, int width, int height, int bytes, int x0, int y0, int x1, int y1) {
  _SCREEN_VIEW& v = draw_CurrentView;
  v = _SCREEN_VIEW{};
  v.pixels = static_cast<uint8_t*>(buffer);
  v.width = width;
  v.height = height;
  v.bytes = bytes;
  v.bits = bytes * 8;
  v.pitch = width * bytes;
  v.size = width * height * bytes;
  v.clip_x0 = x0, v.clip_y0 = y0, v.clip_x1 = x1, v.clip_y1 = y1;
}

TEST(UtilPixel, BytePixelKeepsToTheClipRectangle) {
  std::vector<uint8_t> buffer(8 * 6, 0);
  use_target(buffer.data(), 8, 6, 1, 2, 1, 6, 5);
  util_PlotBytePixel(2, 1, 7);
  util_PlotBytePixel(5, 4, 8);
  util_PlotBytePixel(6, 3, 9);  // the right edge is outside
  util_PlotBytePixel(3, 5, 9);
  util_PlotBytePixel(1, 3, 9);
  util_PlotBytePixel(3, 0, 9);
  EXPECT_EQ(buffer[1 * 8 + 2], 7);
  EXPECT_EQ(buffer[4 * 8 + 5], 8);
  int written = 0;
  for (uint8_t b : buffer) written += b != 0;
  EXPECT_EQ(written, 2);
  // In a 16-bit target the byte lands at x times two.
  std::vector<uint8_t> wide(8 * 6 * 2, 0);
  use_target(wide.data(), 8, 6, 2, 0, 0, 8, 6);
  util_PlotBytePixel(3, 2, 5);
  EXPECT_EQ(wide[2 * 16 + 6], 5);
}

TEST(UtilPixel, TintChangesOnlyTheClipRectangle) {
  gfx_SetPixelFormat(0xF800, 0x7E0, 0x1F);
  const int w = 9, h = 7;
  std::vector<uint16_t> buffer(w * h);
  for (int i = 0; i < w * h; ++i) buffer[i] = uint16_t(i * 977 + 3);
  const std::vector<uint16_t> before = buffer;
  use_target(buffer.data(), w, h, 2, 2, 1, 7, 5);
  util_TintViewport(200, 100, 40, 255);
  const uint16_t colour = gfx_RgbToPixel16(200, 100, 40);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool inside = x >= 2 && x < 7 && y >= 1 && y < 5;
      EXPECT_EQ(buffer[y * w + x], inside ? colour : before[y * w + x]) << x << "," << y;
    }
  // Half strength moves each channel about half way.
  buffer.assign(w * h, 0xFFFF);
  util_TintViewport(0, 0, 0, 128);
  uint16_t p = buffer[2 * w + 3];
  EXPECT_NEAR(p >> 11, 15, 1);
  EXPECT_NEAR((p >> 5) & 63, 31, 1);
  EXPECT_NEAR(p & 31, 15, 1);
  // Strength 0 leaves each channel within a step.
  buffer.assign(w * h, 0x8410);
  util_TintViewport(255, 255, 255, 0);
  p = buffer[2 * w + 3];
  EXPECT_NEAR(p >> 11, 16, 1);
  EXPECT_NEAR((p >> 5) & 63, 32, 1);
}

}  // namespace
