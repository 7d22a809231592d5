// Overlay viewports: a pixel buffer with its row table and clip rectangle, and the one
// current viewport that the debug text draws into.
#pragma once
#include <cstdint>

struct _EVP {
  int32_t width, height, bytes;  // each at least 1
  int32_t pitch;                 // row pitch: width x bytes
  int32_t row_bytes;             // the same
  int32_t extra;                 // requested pitch minus row bytes, at least 0 (only recorded)
  uint8_t* pixels;
  uint8_t** rows;                              // start of each row, stepping by the row bytes
  int32_t clip_x0, clip_y0, clip_x1, clip_y1;  // inclusive
  int32_t clip_cx, clip_cy;
  int32_t clip_w, clip_h;
  float centre_x, centre_y;
  float scale_x, scale_y;
};

// The current viewport: a copy of a viewport's header, cleared for none.
extern _EVP evp_Current;

_EVP* evp_Create(int32_t width, int32_t height, int32_t bytes, int32_t pitch);
void evp_Destroy(_EVP* viewport);
uint8_t* evp_AttachBuffer(_EVP* viewport, void* pixels);
void evp_SetCurrent(const _EVP* viewport);
void evp_SetClip(_EVP* viewport, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void evp_ResetClip(_EVP* viewport);
