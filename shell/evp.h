// Viewports of the E-library: a pixel surface with a row table, a clip rectangle, a centre and a scale.
#pragma once
#include <cstdint>

// One viewport: this header and a table of row pointers in one named block "_EVP".
struct _EVP {
  int32_t width;  // each at least 1
  int32_t height;
  int32_t bytes_per_pixel;
  int32_t pitch;                               // width x bytes per pixel
  int32_t row_bytes;                           // the same
  int32_t extra_bytes;                         // the requested pitch beyond the row bytes (only recorded)
  uint8_t* pixels;                             // the attached buffer, or null
  uint8_t** rows;                              // height pointers, stepping by the row bytes
  int32_t clip_x0, clip_y0, clip_x1, clip_y1;  // inclusive
  int32_t clip_centre_x, clip_centre_y;
  int32_t clip_width, clip_height;
  float centre_x, centre_y;
  float scale_x, scale_y;
};

// The current viewport: a copy of a header (cleared by evp_SetCurrent(null)). The 8 x 8
// debug text draws into it; the display manager keeps the screen's viewport in it.
extern _EVP evp_Current;

// A viewport without a buffer, clipped to the whole surface, centred and scaled on the
// clip; null when no block can be had.
_EVP* evp_Create(int32_t width, int32_t height, int32_t bytes_per_pixel, int32_t pitch);
void evp_Destroy(_EVP* viewport);
// Points the row table into pixels; answers pixels.
uint8_t* evp_AttachBuffer(_EVP* viewport, uint8_t* pixels);
void evp_SetCurrent(const _EVP* viewport);
// Orders each corner pair and clamps it to the surface; sets the clip centre and size.
void evp_SetClip(_EVP* viewport, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void evp_ResetClip(_EVP* viewport);
void evp_SetCentre(_EVP* viewport, float x, float y);
void evp_CentreOnClip(_EVP* viewport);
// Each scale at least 1.0.
void evp_SetScale(_EVP* viewport, float sx, float sy);
void evp_ScaleToClip(_EVP* viewport);
