// Surface blits: unscaled rectangles clipped on every side, and a stretched one.
#include "platform/plat_video.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const PLAT_PIXEL_FORMAT k8 = {8, 0, 0, 0, 0};

// A surface of 8-bit pixels; fill 0 gives each pixel its own number (row x 16 + column).
PLAT_SURFACE* surface(int32_t w, int32_t h, int32_t fill) {
  PLAT_SURFACE* s = plat_SurfaceCreate(w, h, &k8);
  int32_t pitch = 0;
  auto* p = static_cast<uint8_t*>(plat_SurfaceLock(s, &pitch));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p[y * pitch + x] = static_cast<uint8_t>(fill ? fill : y * 16 + x);
  plat_SurfaceUnlock(s);
  return s;
}

std::string rows(PLAT_SURFACE* s, int32_t w, int32_t h) {
  int32_t pitch = 0;
  auto* p = static_cast<uint8_t*>(plat_SurfaceLock(s, &pitch));
  std::string out;
  char cell[8];
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      std::snprintf(cell, sizeof cell, "%02x ", p[y * pitch + x]);
      out += cell;
    }
    out += "\n";
  }
  plat_SurfaceUnlock(s);
  return out;
}

TEST(SurfaceBlit, UnscaledRectanglesAreClippedToBothSurfaces) {
  PLAT_SURFACE* src = surface(4, 4, 0);
  PLAT_SURFACE* dst = surface(4, 4, 0xEE);
  // Three columns from column 2 of the source (the last runs past it) onto column -1 (the first
  // runs off the destination), two rows from row 3 (the second runs past the source).
  PLAT_RECT from = {2, 3, 5, 5}, to = {-1, 1, 2, 3};
  ASSERT_EQ(plat_SurfaceBlit(dst, &to, src, &from), 0);
  EXPECT_EQ(rows(dst, 4, 4),
            "ee ee ee ee \n"
            "33 ee ee ee \n"
            "ee ee ee ee \n"
            "ee ee ee ee \n");
  plat_SurfaceRelease(dst);
  dst = surface(4, 4, 0xEE);
  PLAT_RECT whole = {0, 0, 4, 4}, shifted = {1, 1, 5, 5};
  ASSERT_EQ(plat_SurfaceBlit(dst, &shifted, src, &whole), 0);
  EXPECT_EQ(rows(dst, 4, 4),
            "ee ee ee ee \n"
            "ee 00 01 02 \n"
            "ee 10 11 12 \n"
            "ee 20 21 22 \n");
  // Stretched: each destination pixel takes the nearest source pixel.
  PLAT_RECT two = {0, 0, 2, 2};
  ASSERT_EQ(plat_SurfaceBlit(dst, &whole, src, &two), 0);
  EXPECT_EQ(rows(dst, 4, 4),
            "00 00 01 01 \n"
            "00 00 01 01 \n"
            "10 10 11 11 \n"
            "10 10 11 11 \n");
  plat_SurfaceRelease(dst);
  plat_SurfaceRelease(src);
}

// The watch on shown images sees each present as given, and an 8-bit image again when the
// palette changes.
struct SeenImage {
  const void* pixels;
  int32_t width, height, pitch, bits;
};
std::vector<SeenImage> g_seen_images;
void keep_image(const void* pixels, int32_t width, int32_t height, int32_t pitch, const PLAT_PIXEL_FORMAT* format) {
  g_seen_images.push_back({pixels, width, height, pitch, format->bits});
}

TEST(PresentWatch, SeesEveryImageShownAndPaletteChanges) {
  g_seen_images.clear();
  plat_VideoSetPresentWatch(keep_image);
  uint16_t wide[6 * 2] = {};
  const PLAT_PIXEL_FORMAT k16 = {16, 0xF800, 0x07E0, 0x001F, 0};
  plat_VideoPresentImage(wide, 5, 2, 12, &k16);
  uint8_t narrow[3 * 4] = {};
  plat_VideoPresentImage(narrow, 3, 4, 3, &k8);
  uint8_t palette[768] = {};
  palette[3] = 255;
  plat_VideoSetPalette(palette);
  plat_VideoPresentImage(narrow, 0, 4, 3, &k8);  // no image: nothing shown
  plat_VideoSetPresentWatch(nullptr);
  plat_VideoPresentImage(narrow, 3, 4, 3, &k8);
  ASSERT_EQ(g_seen_images.size(), 3u);
  EXPECT_EQ(g_seen_images[0].pixels, wide);
  EXPECT_EQ(g_seen_images[0].width, 5);
  EXPECT_EQ(g_seen_images[0].pitch, 12);
  EXPECT_EQ(g_seen_images[0].bits, 16);
  EXPECT_EQ(g_seen_images[1].pixels, narrow);
  EXPECT_EQ(g_seen_images[1].height, 4);
  EXPECT_EQ(g_seen_images[2].bits, 8) << "the 8-bit image again under the new palette";
  EXPECT_EQ(g_seen_images[2].width, 3);
  plat_VideoClose();
}

}  // namespace
