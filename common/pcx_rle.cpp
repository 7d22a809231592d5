// The PCX run-length decoder: a byte of 0xC0 and above repeats the next byte, any other is itself.
#include "common/pcx_rle.h"

#include <cstring>

int32_t img_DecodePcxRle(const uint8_t* source, int32_t source_size, uint8_t* destination, int32_t count) {
  int32_t in = 0, out = 0;
  while (out < count) {
    if (in >= source_size) return -1;
    uint8_t byte = source[in++];
    if (byte < 0xC0) {
      destination[out++] = byte;
      continue;
    }
    if (in >= source_size) return -1;
    uint8_t value = source[in++];
    int32_t run = byte - 0xC0;
    if (run == 0) run = 1;
    if (run > count - out) run = count - out;
    std::memset(destination + out, value, run);
    out += run;
  }
  return in;
}
