// The pixel format taken from the video back end's channel masks.
#include "graphics/dd.h"
#include "graphics/gfx_colour.h"

void gfx_InitPixelFormat() {
  uint32_t red = 0, green = 0, blue = 0, alpha = 0;
  dd_GetChannelMasks(&red, &green, &blue, &alpha);
  if (red == 0) return;
  gfx_SetPixelFormat(red, green, blue);
}
