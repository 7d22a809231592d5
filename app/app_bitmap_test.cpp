// Overlay pictures: a 24-bit BMP loaded as 5-5-5 pixels behind its header.
#include "app/app_bitmap.h"

#include <gtest/gtest.h>

#include "shell/testkit_files.h"
#include "tools/bmp_writer.h"

namespace {

// A bottom-up 24-bit BMP of 3 x 2 pixels given top row first as (red, green, blue).
std::vector<uint8_t> bmp24(const uint8_t (*rgb)[3]) {
  std::vector<uint8_t> b(54, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, 54 + 2 * 12);
  put32(10, 54);
  put32(14, 40);
  put32(18, 3);
  put32(22, 2);
  b[26] = 1, b[28] = 24;
  for (int32_t row = 1; row >= 0; --row) {
    for (int32_t x = 0; x < 3; ++x) {
      const uint8_t* c = rgb[row * 3 + x];
      b.push_back(c[2]), b.push_back(c[1]), b.push_back(c[0]);
    }
    for (int32_t pad = 0; pad < 3; ++pad) b.push_back(0);
  }
  return b;
}

}  // namespace

TEST(OverlayPicture, ABmpLoadsAsFiveFiveFivePixels) {
  testkit_InitPools();
  TestFolder folder;
  const uint8_t rgb[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {8, 16, 24}, {0, 0, 0}};
  testkit_WriteFile("logo.bmp", bmp24(rgb));
  _ZORBIMAGE* picture = app_LoadBitmapImage("logo.bmp", 15);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 3);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(picture->bytes_per_pixel, 2);
  EXPECT_EQ(picture->row_bytes, 6);
  EXPECT_EQ(picture->byte_count, 12);
  EXPECT_EQ(picture->bits, 15);
  const uint16_t* p = reinterpret_cast<const uint16_t*>(picture->pixels);
  EXPECT_EQ(p[0], 0x7C00);
  EXPECT_EQ(p[1], 0x03E0);
  EXPECT_EQ(p[2], 0x001F);
  EXPECT_EQ(p[3], 0x7FFF);
  EXPECT_EQ(p[4], (1 << 10) | (2 << 5) | 3);
  app_FreeBitmapImage(picture);
  app_FreeBitmapImage(nullptr);
}

// The loader hands 1- and 4-bit pictures back packed; an overlay picture holds one value a
// pixel, so it refuses them at both sizes. The same logo stored at 8 bits loads.
TEST(OverlayPicture, APackedPictureIsRefused) {
  testkit_InitPools();
  TestFolder folder;
  BMPW_INDEXED logo{9, 3, 1, {}, {0, 0, 0, 255, 255, 255}};
  for (int32_t i = 0; i < 27; ++i) logo.indices.push_back(static_cast<uint8_t>(i % 2));
  testkit_WriteFile("logo1.bmp", bmpw_BuildIndexed(logo));
  logo.bits = 4;
  testkit_WriteFile("logo4.bmp", bmpw_BuildIndexed(logo));
  logo.bits = 8;
  testkit_WriteFile("logo8.bmp", bmpw_BuildIndexed(logo));
  for (const char* name : {"logo1.bmp", "logo4.bmp"}) {
    for (int32_t bits : {8, 15}) EXPECT_EQ(app_LoadBitmapImage(name, bits), nullptr) << name << " at " << bits;
  }
  _ZORBIMAGE* picture = app_LoadBitmapImage("logo8.bmp", 8);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->byte_count, 27);
  EXPECT_EQ(picture->pixels[0], 0);
  EXPECT_EQ(picture->pixels[26], 0);
  EXPECT_EQ(picture->pixels[25], 1);
  app_FreeBitmapImage(picture);
}
