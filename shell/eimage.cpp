// Pictures of the E-library: the image record and the BMP reader.
#include "shell/eimage.h"

#include <cstring>

#include "shell/bytes.h"
#include "shell/efile.h"
#include "shell/emem.h"

namespace {

// Pictures larger than this many pixels on a side are refused.
constexpr int32_t kMaxSide = 16384;

}  // namespace

// The exponent is counted up rather than looked up: 64 & 63 is 0, so 64 passes and n stops at 6.
// For other values, zero and negatives included, the bit is cleared but log2 keeps its old
// content, so log2 means something only while the bit is set.
void eimage_SetPow2Flag(int32_t value, int32_t* log2, int32_t* flags, int32_t bit) {
  if (!flags) return;
  if (value > 0 && (value & (value - 1)) == 0) {
    int32_t n = 0;
    while ((1 << n) < value) ++n;
    if (log2) *log2 = n;
    *flags |= bit;
  } else {
    *flags &= ~bit;
  }
}

_EIMAGE2* eimage_Create(int32_t width, int32_t height, int32_t bits) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  int32_t bpp = bits / 8;
  // Worked out in 64 bits before any narrowing. At 16384 x 16384 and 32 bits the pixels take
  // 1073741824 bytes, so the INT32_MAX test below matters once kMaxSide is raised.
  int64_t pixel_bytes = static_cast<int64_t>(width) * height * bpp;
  int64_t total =
      static_cast<int64_t>(sizeof(_EIMAGE2)) + static_cast<int64_t>(height) * sizeof(uint8_t*) + pixel_bytes;
  if (total > INT32_MAX) return nullptr;
  auto* image = static_cast<_EIMAGE2*>(emem_Alloc("_EIMAGE2", static_cast<int32_t>(total)));
  if (!image) return nullptr;
  image->total_size = static_cast<int32_t>(total);
  image->width = width;
  image->height = height;
  image->bits = bits;
  image->bytes_per_pixel = bpp;
  image->row_bytes = width * bpp;
  // The row table starts right behind the header and the pixels right behind the table, so one
  // emem_Free releases everything. The row pointers point into this same block, so a bytewise copy
  // would still refer to the old one.
  image->rows = reinterpret_cast<uint8_t**>(image + 1);
  image->pixels = reinterpret_cast<uint8_t*>(image->rows + height);
  image->pixel_bytes = static_cast<int32_t>(pixel_bytes);
  for (int32_t y = 0; y < height; ++y) image->rows[y] = image->pixels + static_cast<int64_t>(y) * image->row_bytes;
  // The flags are changed with |= and &=, which relies on the block arriving zeroed.
  eimage_SetPow2Flag(width, &image->width_log2, &image->flags, EIMAGE_WIDTH_POW2);
  eimage_SetPow2Flag(height, &image->height_log2, &image->flags, EIMAGE_HEIGHT_POW2);
  return image;
}

void eimage_Free(_EIMAGE2* image) {
  if (image) emem_Free(image);
}

_EIMAGE2* eimage_LoadBmp(const char* name) {
  _EFILE* f = efile_Open(name, EFILE_READ | EFILE_SHARED);
  if (!f) return nullptr;
  uint8_t h[54];
  _EIMAGE2* image = nullptr;
  // 54 bytes are the 14-byte file header plus the 40-byte info header; a shorter file is refused
  // here.
  if (efile_Read(f, h, sizeof h) == static_cast<int32_t>(sizeof h) && h[0] == 'B' && h[1] == 'M') {
    uint32_t data_offset = bytes_U32(h + 10);
    uint32_t info_size = bytes_U32(h + 14);
    int32_t width = static_cast<int32_t>(bytes_U32(h + 18));
    int32_t height = static_cast<int32_t>(bytes_U32(h + 22));  // negative: top-down, refused
    int32_t bits = bytes_U16(h + 28);
    uint32_t compression = bytes_U32(h + 30);
    // Plain rows only (bit-field masks, when present, change nothing of the bytes).
    bool plain = compression == 0 || (compression == 3 && (bits == 16 || bits == 32));
    // BMP rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 9 bytes, stored as
    // 12.
    int64_t padded = ((static_cast<int64_t>(width) * (bits / 8) + 3) / 4) * 4;
    bool fits = info_size >= 40 && data_offset >= 54 && width > 0 && height > 0 && width <= kMaxSide &&
                height <= kMaxSide && plain &&
                static_cast<int64_t>(data_offset) + padded * height <= static_cast<int64_t>(efile_Size(f));
    // The size test has already held data_offset within the file size, so the cast keeps its
    // value. Depths such as 4 bits get this far and are refused by eimage_Create.
    if (fits && efile_Seek(f, static_cast<int32_t>(data_offset), 0) == static_cast<int32_t>(data_offset))
      image = eimage_Create(width, height, bits);
    if (image) {
      uint8_t pad[4];
      // Between 0 and 3 bytes, so pad is large enough.
      int32_t skip = static_cast<int32_t>(padded - image->row_bytes);
      for (int32_t y = height - 1; y >= 0 && image; --y) {
        if (efile_Read(f, image->rows[y], image->row_bytes) != image->row_bytes ||
            (skip > 0 && efile_Read(f, pad, skip) != skip)) {
          // Nulling the pointer ends the loop and makes the function return null instead of a
          // half-filled picture.
          eimage_Free(image);
          image = nullptr;
        }
      }
    }
  }
  efile_Close(f);
  return image;
}
