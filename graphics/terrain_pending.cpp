// Temporary stand-ins for the picture layer's halving routine and its result fields.
#include "graphics/terrain_pending.h"

_IMAGE_INFO img_Info = {};
uint8_t pal_ImagePalette[768] = {};

void img_HalveImage(uint8_t* pixels) {
  int32_t w = img_Info.width / 2, h = img_Info.height / 2;
  for (int32_t r = 0; r < h; r++)
    for (int32_t c = 0; c < w; c++) pixels[r * w + c] = pixels[2 * r * img_Info.width + 2 * c];
  img_Info.width = w;
  img_Info.height = h;
}
