// The KDV frame decoders: control bits, the four block kinds and the repeat code, colour 0
// as "keep the previous frame's pixel", and the 24-bit colour cache with its two conversions.
#include "graphics/kdv_decode.h"

#include <bit>
#include <cstring>

#include "shell/bytes.h"

namespace {

// The frame data being read; every read is checked against its end.
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool take(uint32_t n) { return static_cast<uint32_t>(end - p) >= n; }
  uint8_t byte() { return *p++; }
  uint16_t word16() {
    uint16_t v = bytes_U16(p);
    p += 2;
    return v;
  }
  uint32_t word32() {
    uint32_t v = bytes_U32(p);
    p += 4;
    return v;
  }
};

// The block kind of the next block: two bits of a control byte read before every fourth
// block, the count running on across block rows. -1 when the control byte is missing.
struct ControlBits {
  uint32_t count = 0;
  uint8_t control = 0;
  int32_t next(Reader* r) {
    if (count % 4 == 0) {
      if (!r->take(1)) return -1;
      control = r->byte();
    }
    int32_t code = (control >> (2 * (count % 4))) & 3;
    ++count;
    return code;
  }
};

// 8-bit pixel i (4 x row + column) of the block at dest, unless colour 0.
inline void put8(uint8_t* dest, int32_t pitch, int32_t i, uint8_t colour) {
  if (colour) dest[(i >> 2) * pitch + (i & 3)] = colour;
}

void four8(uint8_t* dest, int32_t pitch, const uint8_t* colours, uint32_t word) {
  for (int32_t i = 0; i < 16; ++i) put8(dest, pitch, i, colours[(word >> (2 * i)) & 3]);
}

void two8(uint8_t* dest, int32_t pitch, uint8_t c0, uint8_t c1, uint32_t mask) {
  for (int32_t i = 0; i < 16; ++i) put8(dest, pitch, i, (mask >> i) & 1 ? c1 : c0);
}

void solid8(uint8_t* dest, int32_t pitch, uint8_t colour) {
  if (!colour) return;
  for (int32_t row = 0; row < 4; ++row) std::memset(dest + row * pitch, colour, 4);
}

// 16-bit pixel i of the block at dest, unless 0.
inline void put16(uint8_t* dest, int32_t pitch, int32_t i, uint16_t pixel) {
  if (!pixel) return;
  std::memcpy(dest + (i >> 2) * pitch + (i & 3) * 2, &pixel, 2);
}

// A colour of a 24-bit frame as the blocks use it.
struct Colour {
  uint16_t truncated, biased;
  bool cached;
};

// Pixel i of a checkerboard block: biased where column + row is even, else truncated.
inline uint16_t checker(const Colour& c, int32_t i) { return (((i >> 2) + (i & 3)) & 1) == 0 ? c.biased : c.truncated; }

// The 24-bit decoder's frame state: the colour cache and the last block's colours; cleared
// at the start of every frame.
struct Frame24 {
  uint16_t cache_truncated[128];
  uint16_t cache_biased[128];
  uint32_t insert;
  int32_t last_kind;
  uint16_t four[4];  // the four-colour block's single conversions
  Colour pair[2];    // the two-colour block's colours, or the solid colour in pair[0]
};

int32_t top_bits(uint32_t mask) { return 32 - std::countl_zero(mask); }

uint16_t channel(uint32_t value8, uint32_t mask) {
  if (!mask) return 0;
  int32_t width = std::popcount(mask), shift = std::countr_zero(mask);
  if (width > 8) width = 8;
  return static_cast<uint16_t>((value8 >> (8 - width)) << shift);
}

uint16_t pack(uint32_t red, uint32_t green, uint32_t blue, const KDV_TARGET& t) {
  return static_cast<uint16_t>(channel(red, t.red_mask) | channel(green, t.green_mask) | channel(blue, t.blue_mask));
}

// Reads one colour: a cache reference (top bit set) or three literal bytes.
bool read_colour(Reader* r, Frame24* f, const KDV_TARGET& t, Colour* c) {
  if (!r->take(1)) return false;
  uint8_t first = r->byte();
  if (first & 0x80) {
    c->truncated = f->cache_truncated[first & 0x7F];
    c->biased = f->cache_biased[first & 0x7F];
    c->cached = true;
    return true;
  }
  if (!r->take(2)) return false;
  uint8_t green = r->byte(), red = r->byte();
  kdv_ConvertColour(first, green, red, t, &c->truncated, &c->biased);
  c->cached = false;
  return true;
}

// Two-colour and solid blocks store their literal colours in the cache.
void store(Frame24* f, const Colour& c) {
  if (c.cached) return;
  f->cache_truncated[f->insert] = c.truncated;
  f->cache_biased[f->insert] = c.biased;
  f->insert = (f->insert + 1) % 128;
}

void four16(uint8_t* dest, int32_t pitch, const uint16_t* colours, uint32_t word) {
  for (int32_t i = 0; i < 16; ++i) put16(dest, pitch, i, colours[(word >> (2 * i)) & 3]);
}

void two16(uint8_t* dest, int32_t pitch, const Colour* pair, uint32_t mask) {
  for (int32_t i = 0; i < 16; ++i) {
    const Colour& c = pair[(mask >> i) & 1];
    if (c.truncated) put16(dest, pitch, i, checker(c, i));
  }
}

void solid16(uint8_t* dest, int32_t pitch, const Colour& c) {
  if (!c.truncated) return;
  for (int32_t i = 0; i < 16; ++i) put16(dest, pitch, i, checker(c, i));
}

}  // namespace

void kdv_ConvertColour(uint8_t half_blue, uint8_t green, uint8_t red, const KDV_TARGET& t, uint16_t* truncated,
                       uint16_t* biased) {
  uint32_t blue = static_cast<uint32_t>(half_blue) * 2;
  // The byte of the display's top colour field decides transparency.
  int32_t red_top = top_bits(t.red_mask), green_top = top_bits(t.green_mask), blue_top = top_bits(t.blue_mask);
  uint32_t top_byte = red;
  if (blue_top > red_top && blue_top >= green_top) top_byte = blue;
  if (green_top > red_top && green_top > blue_top) top_byte = green;
  if (top_byte == 0) {
    *truncated = *biased = 0;
    return;
  }
  auto saturate = [](uint32_t v) { return v > 255 ? 255u : v; };
  uint16_t t0 = pack(red, green, blue, t);
  uint16_t b0 = pack(saturate(red + 4u), saturate(green + 2u), saturate(blue + 4u), t);
  *truncated = t0 ? t0 : 1;
  *biased = b0 ? b0 : 1;
}

bool kdv_Decode8(const uint8_t* data, uint32_t size, const KDV_TARGET& t) {
  Reader r{data, data + size};
  ControlBits bits;
  int32_t last_kind = -1;
  uint8_t colours[4] = {0, 0, 0, 0};
  for (int32_t by = 0; by < t.height / 4; ++by) {
    for (int32_t bx = 0; bx < t.width / 4; ++bx) {
      uint8_t* dest = t.pixels + static_cast<intptr_t>(by) * 4 * t.pitch + bx * 4;
      switch (bits.next(&r)) {
        case 0:
          if (!r.take(8)) return false;
          for (uint8_t& c : colours) c = r.byte();
          four8(dest, t.pitch, colours, r.word32());
          last_kind = 0;
          break;
        case 1:
          if (!r.take(2)) return false;
          colours[0] = r.byte();
          colours[1] = r.byte();
          last_kind = 1;
          if (colours[0] == colours[1]) {
            if (!r.take(16)) return false;
            for (int32_t i = 0; i < 16; ++i) put8(dest, t.pitch, i, r.byte());
          } else {
            if (!r.take(2)) return false;
            two8(dest, t.pitch, colours[0], colours[1], r.word16());
          }
          break;
        case 2:
          if (!r.take(1)) return false;
          colours[0] = r.byte();
          solid8(dest, t.pitch, colours[0]);
          last_kind = 2;
          break;
        case 3:
          // A repeat before any block with colours leaves its block as it is.
          if (last_kind == 0) {
            if (!r.take(4)) return false;
            four8(dest, t.pitch, colours, r.word32());
          } else if (last_kind == 1) {
            if (!r.take(2)) return false;
            two8(dest, t.pitch, colours[0], colours[1], r.word16());
          } else if (last_kind == 2) {
            solid8(dest, t.pitch, colours[0]);
          }
          break;
        default: return false;
      }
    }
  }
  return true;
}

bool kdv_Decode24(const uint8_t* data, uint32_t size, const KDV_TARGET& t) {
  Reader r{data, data + size};
  ControlBits bits;
  Frame24 f;
  std::memset(&f, 0, sizeof f);
  f.last_kind = -1;
  for (int32_t by = 0; by < t.height / 4; ++by) {
    for (int32_t bx = 0; bx < t.width / 4; ++bx) {
      uint8_t* dest = t.pixels + static_cast<intptr_t>(by) * 4 * t.pitch + bx * 8;
      switch (bits.next(&r)) {
        case 0: {
          for (uint16_t& value : f.four) {
            Colour c;
            if (!read_colour(&r, &f, t, &c)) return false;
            value = c.cached ? c.biased : c.truncated;
          }
          if (!r.take(4)) return false;
          four16(dest, t.pitch, f.four, r.word32());
          f.last_kind = 0;
          break;
        }
        case 1: {
          // Six zero bytes (two literal transparent colours) mark a raw block.
          if (r.take(6) && std::memcmp(r.p, "\0\0\0\0\0\0", 6) == 0) {
            r.p += 6;
            if (!r.take(48)) return false;
            for (int32_t i = 0; i < 16; ++i) {
              uint8_t half_blue = r.byte(), green = r.byte(), red = r.byte();
              uint16_t truncated, biased;
              kdv_ConvertColour(half_blue, green, red, t, &truncated, &biased);
              std::memcpy(dest + (i >> 2) * t.pitch + (i & 3) * 2, &truncated, 2);
            }
            f.pair[0] = f.pair[1] = Colour{0, 0, false};
            f.last_kind = 1;
            break;
          }
          for (Colour& c : f.pair) {
            if (!read_colour(&r, &f, t, &c)) return false;
            store(&f, c);
          }
          if (!r.take(2)) return false;
          two16(dest, t.pitch, f.pair, r.word16());
          f.last_kind = 1;
          break;
        }
        case 2:
          if (!read_colour(&r, &f, t, &f.pair[0])) return false;
          store(&f, f.pair[0]);
          solid16(dest, t.pitch, f.pair[0]);
          f.last_kind = 2;
          break;
        case 3:
          if (f.last_kind == 0) {
            if (!r.take(4)) return false;
            four16(dest, t.pitch, f.four, r.word32());
          } else if (f.last_kind == 1) {
            if (!r.take(2)) return false;
            two16(dest, t.pitch, f.pair, r.word16());
          } else if (f.last_kind == 2) {
            solid16(dest, t.pitch, f.pair[0]);
          }
          break;
        default: return false;
      }
    }
  }
  return true;
}
