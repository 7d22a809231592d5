// Stand-ins of the palette, pixel-format and picture tables that the 2-D drawing reads,
// until their modules arrive. Nothing here claims work it does not do: the picture loader
// answers null and the remap changes nothing.
#include "graphics/draw_standin.h"

#include <cmath>

uint8_t pal_CurrentPalette[768];
uint8_t pal_ImagePalette[768];
uint32_t gfx_GlyphColours[256];
uint32_t gfx_ShadeTables16[32][256];
uint32_t gfx_Convert555[2][256];
_RAST_TABLES rast_Tables;
_IMAGE_INFO img_Info;

namespace {

// Built on first use; never cleared.
_PAL_CONSTANTS build_constants() {
  _PAL_CONSTANTS k{};
  for (int32_t i = 0; i < 256; ++i) {
    k.decode[i] = static_cast<int32_t>(std::lround(255.0 * std::pow(i / 255.0, 1.5)));
    k.bend[i] = static_cast<int32_t>(std::lround(std::sqrt(255.0 * i) - i));
  }
  for (int32_t i = 0; i < 512; ++i)
    k.encode[i] = i < 256 ? static_cast<int32_t>(std::lround(255.0 * std::pow(i / 255.0, 1.0 / 1.5))) : 255;
  for (int32_t d = -255; d <= 255; ++d) k.squares[d + 255] = d * d;
  return k;
}

}  // namespace

const _PAL_CONSTANTS& pal_Constants() {
  static const _PAL_CONSTANTS constants = build_constants();
  return constants;
}

int32_t pal_NearestColour(int32_t red, int32_t green, int32_t blue) {
  int32_t best = 0, best_distance = 0x7FFFFFFF;
  for (int32_t i = 0; i < 256; ++i) {
    int32_t dr = pal_CurrentPalette[i * 3] - red, dg = pal_CurrentPalette[i * 3 + 1] - green,
            db = pal_CurrentPalette[i * 3 + 2] - blue;
    int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) best_distance = distance, best = i;
  }
  return best;
}

void pal_RemapImage(uint8_t*, int32_t) {}

uint16_t gfx_RgbToPixel16(int32_t red, int32_t green, int32_t blue) {
  return static_cast<uint16_t>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | ((blue & 0xF8) >> 3));
}

void* img_LoadImage8(const char*) { return nullptr; }
void* Pcx_loadimage(const char*, int32_t) { return nullptr; }
void img_SetColourMasks(uint32_t, uint32_t, uint32_t) {}
