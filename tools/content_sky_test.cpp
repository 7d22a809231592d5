// Tests of the sky's pictures: the cloud deck texture reads back whole and tiles.
#include "tools/content_sky.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/img.h"
#include "graphics/sky.h"

namespace {

// On failure returns an empty vector and leaves width and height as they were, so the caller's
// size checks fail unless the old values happen to match.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& file, int32_t* width, int32_t* height) {
  _IMAGE_HEADER header;
  if (!img_ParseHeader(file.data(), int32_t(file.size()), int32_t(file.size()), 8, &header)) return {};
  std::vector<uint8_t> out(size_t(header.byte_size));
  uint8_t palette[768];
  if (!img_DecodeImage(file.data(), int32_t(file.size()), &header, out.data(), palette)) return {};
  *width = header.width;
  *height = header.height;
  return out;
}

TEST(ContentSkyTest, CloudTextureTilesWithGapsAndReadsBack) {
  std::vector<uint8_t> texels = skyw_CloudTexels();
  ASSERT_EQ(texels.size(), 256u * 256u);
  int32_t clear = 0, thick = 0;
  for (uint8_t t : texels) {
    ASSERT_LE(t, 15);
    clear += t == 0;
    thick += t >= 12;
  }
  // With 65536 texels this asks for more than 6553 clear ones and, below, more than 1310 of
  // intensity 12 or above.
  EXPECT_GT(clear, 256 * 256 / 10);
  EXPECT_GT(thick, 256 * 256 / 50);
  // No seam: the step across the tile's edge is no larger than steps inside it.
  int32_t seam = 0, inner = 0;
  // Compares column 255 with column 0 and row 255 with row 0, which meet when the texture repeats.
  // The measure inside is the step between columns 127 and 128, with 1 allowed on top.
  for (int32_t i = 0; i < 256; ++i) {
    seam = std::max(seam, std::abs(texels[i * 256 + 255] - texels[i * 256]));
    seam = std::max(seam, std::abs(texels[255 * 256 + i] - texels[i]));
    inner = std::max(inner, std::abs(texels[i * 256 + 128] - texels[i * 256 + 127]));
  }
  EXPECT_LE(seam, inner + 1);
  EXPECT_EQ(texels, skyw_CloudTexels());  // fixed seed

  int32_t w = 0, h = 0;
  std::vector<uint8_t> read = Decode(skyw_CloudPcx(), &w, &h);
  ASSERT_EQ(w, 256);
  ASSERT_EQ(h, 256);
  // The palette indices themselves must survive the PCX file, not just the grey they stand for.
  EXPECT_EQ(read, texels);
  EXPECT_TRUE(sky_SetCloudTexture(read.data(), w, h));
  read = Decode(skyw_StarPcx(), &w, &h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
}

}  // namespace
