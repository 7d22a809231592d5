// Pictures held in the screen's pixel form for overlays: the logo pictures of start-up.
#pragma once
#include <cstdint>

// A picture behind its header in one named block "_ZORBIMAGE".
struct _ZORBIMAGE {
  int32_t width, height;
  int32_t byte_count;       // pixel bytes that follow the header
  int32_t bits;             // bits asked for
  int32_t bytes_per_pixel;  // for those bits
  int32_t row_bytes;        // bytes per pixel x width
  uint8_t* pixels;          // just behind the header
};

// Loads a PCX or BMP picture at bits (up to 8: one byte per pixel, up to 16: 5-5-5 pixels);
// null when missing, bad, or for more bits than that.
_ZORBIMAGE* app_LoadBitmapImage(const char* name, int32_t bits);
void app_FreeBitmapImage(_ZORBIMAGE* picture);
// Blits the picture to (x, y) of the current view, clipped to the whole screen; nothing
// while the view has no pixels.
void app_DrawBitmapImage(const _ZORBIMAGE* picture, int32_t x, int32_t y);
