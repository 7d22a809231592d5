// Pictures of the E-library: an image record with a row table, and the BMP reader.
#pragma once
#include <cstdint>

constexpr int32_t EIMAGE_WIDTH_POW2 = 0x1;
constexpr int32_t EIMAGE_HEIGHT_POW2 = 0x2;

// One picture: this header, the row table and the pixels in one named block "_EIMAGE2".
struct _EIMAGE2 {
  int32_t total_size;  // bytes of the whole block
  int32_t flags;       // EIMAGE_WIDTH_POW2, EIMAGE_HEIGHT_POW2
  int32_t width;
  int32_t height;
  int32_t bits;  // 8, 16, 24 or 32
  int32_t bytes_per_pixel;
  int32_t row_bytes;   // width x bytes per pixel
  int32_t width_log2;  // when the width is a power of two
  int32_t height_log2;
  uint8_t** rows;   // one pointer per row, row 0 at the top
  uint8_t* pixels;  // rows one after the other, without padding
  int32_t pixel_bytes;
};

// A zeroed picture, or null for a width or height of 0 or less, other bits than 8, 16, 24
// or 32, or a picture too large for one block.
_EIMAGE2* eimage_Create(int32_t width, int32_t height, int32_t bits);
void eimage_Free(_EIMAGE2* image);
// An uncompressed bottom-up BMP of 8, 16, 24 or 32 bits, unconverted; null when the header
// is foreign or its pixel data does not fit the file.
_EIMAGE2* eimage_LoadBmp(const char* name);
// Sets bit in flags and log2 when value is a power of two (bit cleared otherwise).
void eimage_SetPow2Flag(int32_t value, int32_t* log2, int32_t* flags, int32_t bit);
