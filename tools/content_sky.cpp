// The sky's pictures: the cloud deck texture and the hardware star sprite.
#include "tools/content_sky.h"

#include <cmath>

#include "tools/terrain_art_noise.h"
#include "tools/terrain_pictures.h"

namespace {
// A grey palette: entry i is (i x 17) for the 16 cloud intensities, then plain grey.
std::vector<uint8_t> GreyPalette() {
  std::vector<uint8_t> rgb(768);
  for (int32_t i = 0; i < 256; ++i) {
    uint8_t g = static_cast<uint8_t>(i < 16 ? i * 17 : i);
    rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = g;
  }
  return rgb;
}
}  // namespace

std::vector<uint8_t> skyw_CloudTexels() {
  std::vector<uint8_t> texels(256 * 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      double n = tartw_Fbm(x, y, 256, 4, 5, 0.5, 0x5C10D5u);
      // Below the threshold the sky shows through; above it the cloud thickens to 15.
      double cloud = (n - 0.45) / 0.25;
      int32_t value = cloud <= 0 ? 0 : static_cast<int32_t>(std::lround(cloud * 15.0));
      texels[y * 256 + x] = static_cast<uint8_t>(value > 15 ? 15 : value);
    }
  }
  return texels;
}

std::vector<uint8_t> skyw_CloudPcx() {
  std::vector<uint8_t> texels = skyw_CloudTexels();
  return tartw_Pcx(256, 256, texels.data(), GreyPalette().data());
}

std::vector<uint8_t> skyw_StarPcx() {
  std::vector<uint8_t> pixels(16 * 16);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      double dx = x - 7.5, dy = y - 7.5;
      double v = 255.0 * std::exp(-(dx * dx + dy * dy) / 8.0);
      pixels[y * 16 + x] = static_cast<uint8_t>(v);
    }
  }
  return tartw_Pcx(16, 16, pixels.data(), GreyPalette().data());
}
