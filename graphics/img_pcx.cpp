// The PCX row encoder, the PCX writer and halving a picture in place.
#include "graphics/img.h"
#include "shell/file.h"

namespace {

// Bytes the writer gathers before it writes them out.
constexpr int32_t OUT_BUFFER = 8000;

void put16(uint8_t* p, int32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Writes the buffer out and empties it; false when the write fell short.
bool flush(const uint8_t* buffer, int32_t* used) {
  bool ok = *used == 0 || file_Write(buffer, *used) == *used;
  *used = 0;
  return ok;
}

// Encodes the run of equal bytes that starts at *x (at most 63) and moves *x past it; the
// row's last run is always a (count, value) pair. Answers the bytes written (1 or 2).
int32_t encode_run(const uint8_t* row, int32_t count, int32_t* x, uint8_t* out) {
  uint8_t value = row[*x];
  int32_t run = 1;
  while (*x + run < count && run < 63 && row[*x + run] == value) ++run;
  *x += run;
  if (run == 1 && value < 0xC0 && *x < count) {
    out[0] = value;
    return 1;
  }
  out[0] = uint8_t(0xC0 | run);
  out[1] = value;
  return 2;
}

}  // namespace

int32_t img_EncodePcxRow(const uint8_t* row, int32_t count, uint8_t* out) {
  int32_t n = 0;
  for (int32_t x = 0; x < count;) n += encode_run(row, count, &x, out + n);
  return n;
}

int32_t img_SavePcx(const char* name, const uint8_t* pixels) {
  int32_t width = img_Info.width, height = img_Info.height;
  if (!name || !pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return -1;
  if (file_Create(name) < 0) return -1;
  uint8_t header[128] = {};
  header[0] = 10;
  header[1] = 5;
  header[2] = 1;
  header[3] = 8;
  put16(header + 8, width - 1);
  put16(header + 10, height - 1);
  header[65] = 1;
  put16(header + 66, width);
  put16(header + 68, 1);
  put16(header + 70, 12);
  put16(header + 72, 10);
  bool ok = file_Write(header, sizeof header) == int32_t(sizeof header);

  static uint8_t buffer[OUT_BUFFER];
  int32_t used = 0;
  for (int32_t y = 0; ok && y < height; ++y) {
    const uint8_t* row = pixels + int64_t(y) * width;
    for (int32_t x = 0; ok && x < width;) {
      if (OUT_BUFFER - used < 2) ok = flush(buffer, &used);
      used += encode_run(row, width, &x, buffer + used);
    }
    if (ok) ok = flush(buffer, &used);
  }
  uint8_t marker = 12;
  ok = ok && file_Write(&marker, 1) == 1 && file_Write(pal_ImagePalette, 768) == 768;
  file_Close();
  return ok ? 0 : -1;
}

void img_HalveImage(uint8_t* pixels) {
  int32_t width = img_Info.width, height = img_Info.height;
  if (pixels && width > 0 && height > 0) {
    for (int32_t r = 0; r < height / 2; ++r) {
      const uint8_t* source = pixels + int64_t(2 * r) * width;
      uint8_t* out = pixels + int64_t(r) * (width / 2);
      for (int32_t x = 0; x < width / 2; ++x) out[x] = source[2 * x];
    }
  }
  img_Info.width = width / 2;
  img_Info.height = height / 2;
}
