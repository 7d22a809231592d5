// The KDV writer: chunks, sample blocks, and the block encoder that picks solid, two-colour,
// four-colour, raw and repeat blocks, colour 0 for pixels that stay, and the 24-bit colour
// cache, while it follows the picture the player will show.
#include "tools/kdv_writer.h"

#include <algorithm>
#include <bit>
#include <fstream>

namespace {

void put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void chunk(KDVW_MOVIE* movie, const char* token, const std::vector<uint8_t>& data) {
  std::vector<uint8_t>& out = movie->bytes;
  out.insert(out.end(), token, token + 4);
  put32(&out, static_cast<uint32_t>(data.size() + 8));
  out.insert(out.end(), data.begin(), data.end());
}

void sample_block(std::vector<uint8_t>* out, const uint8_t* samples, uint32_t count, uint8_t level) {
  out->insert(out->end(), {'S', 'A', 'M', 'P'});
  put32(out, count);
  put32(out, 0);
  out->insert(out->end(), {level, 0, 0, 0});
  out->insert(out->end(), samples, samples + count);
}

// A colour as the encoder compares it: the palette index, or the stored 24-bit form
// (blue halved, green << 8, red << 16). 0 is "unchanged"; visible colours are never 0.
using Key = uint32_t;

// One 4 x 4 block to code: what each pixel should show, and whether it already shows it.
struct Block {
  Key want[16];
  bool keep[16];
  bool allows(int32_t i, Key k) const { return want[i] == k || (k == 0 && keep[i]); }
};

// The decoder's state that the encoder mirrors: the last block with colours, the cache.
struct Coder {
  bool colour24;
  int32_t last_kind = -1;
  Key colours[4] = {0, 0, 0, 0};
  bool cached[4] = {false, false, false, false};  // 24-bit: the colour came from the cache
  Key cache[128];
  bool cache_valid[128];
  uint32_t insert = 0;
  std::vector<uint8_t> group;  // the data of the blocks of the current control byte
  uint8_t control = 0;
  int32_t in_group = 0;
};

void flush_group(Coder* c, std::vector<uint8_t>* out) {
  if (c->in_group == 0) return;
  out->push_back(c->control);
  out->insert(out->end(), c->group.begin(), c->group.end());
  c->group.clear();
  c->control = 0;
  c->in_group = 0;
}

// The block's kind goes into the control byte of its group of four.
void code(Coder* c, int32_t kind) {
  c->control = static_cast<uint8_t>(c->control | kind << (2 * c->in_group));
  ++c->in_group;
}

// Writes one colour; answers whether it is a cache reference. store: two-colour and solid
// blocks put literal colours into the cache.
bool put_colour(Coder* c, Key k, bool store, KDVW_STATS* stats) {
  if (!c->colour24) {
    c->group.push_back(static_cast<uint8_t>(k));
    return false;
  }
  for (uint32_t i = 0; i < 128; ++i) {
    if (c->cache_valid[i] && c->cache[i] == k) {
      c->group.push_back(static_cast<uint8_t>(0x80 | i));
      ++stats->cached;
      return true;
    }
  }
  c->group.push_back(static_cast<uint8_t>(k));
  c->group.push_back(static_cast<uint8_t>(k >> 8));
  c->group.push_back(static_cast<uint8_t>(k >> 16));
  if (store) {
    c->cache[c->insert] = k;
    c->cache_valid[c->insert] = true;
    c->insert = (c->insert + 1) % 128;
  }
  return false;
}

// The picture the player shows: what a pixel i of the block becomes.
struct Shown {
  KDVW_MOVIE* movie;
  size_t origin;  // index of the block's top-left pixel
  void put(int32_t i, Key k, bool biased, bool even_if_clear = false) {
    if (k == 0 && !even_if_clear) return;
    size_t at = origin + static_cast<size_t>(i >> 2) * movie->width + (i & 3);
    if (movie->colour24) {
      movie->shown24[at] = k;
      movie->shown_biased[at] = biased ? 1 : 0;
    } else {
      movie->shown8[at] = static_cast<uint8_t>(k);
    }
  }
};

bool even(int32_t i) { return (((i >> 2) + (i & 3)) & 1) == 0; }

// Pixels of a block drawn with colours of a two-colour or solid block (24-bit: the checkerboard).
void show_pair(Shown* s, const Key* colours, uint32_t mask, bool colour24) {
  for (int32_t i = 0; i < 16; ++i) s->put(i, colours[(mask >> i) & 1], colour24 && even(i));
}

void show_four(Shown* s, const Key* colours, const bool* cached, uint32_t word) {
  for (int32_t i = 0; i < 16; ++i) {
    int32_t n = (word >> (2 * i)) & 3;
    s->put(i, colours[n], cached[n]);
  }
}

// The index word or mask that draws the block with the given colours; false when a pixel
// cannot be drawn with them.
bool select(const Block& b, const Key* colours, int32_t count, uint32_t* bits) {
  *bits = 0;
  for (int32_t i = 0; i < 16; ++i) {
    int32_t n = 0;
    while (n < count && !b.allows(i, colours[n])) ++n;
    if (n == count) return false;
    *bits |= static_cast<uint32_t>(n) << (count == 4 ? 2 * i : i);
  }
  return true;
}

void put_bits(Coder* c, uint32_t bits, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) c->group.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

bool try_repeat(Coder* c, const Block& b, Shown* s, KDVW_STATS* stats) {
  uint32_t bits = 0;
  if (c->last_kind == 2) {
    for (int32_t i = 0; i < 16; ++i)
      if (!b.allows(i, c->colours[0])) return false;
    code(c, 3);
    Key pair[2] = {c->colours[0], c->colours[0]};
    show_pair(s, pair, 0, c->colour24);
  } else if (c->last_kind == 1) {
    if (!select(b, c->colours, 2, &bits)) return false;
    code(c, 3);
    put_bits(c, bits, 2);
    show_pair(s, c->colours, bits, c->colour24);
  } else if (c->last_kind == 0) {
    if (!select(b, c->colours, 4, &bits)) return false;
    code(c, 3);
    put_bits(c, bits, 4);
    show_four(s, c->colours, c->cached, bits);
  } else {
    return false;
  }
  ++stats->repeat;
  return true;
}

void solid(Coder* c, Key k, Shown* s, KDVW_STATS* stats) {
  code(c, 2);
  put_colour(c, k, true, stats);
  c->last_kind = 2;
  c->colours[0] = k;
  Key pair[2] = {k, k};
  show_pair(s, pair, 0, c->colour24);
  ++stats->solid;
}

void two_colour(Coder* c, const Block& b, Key k0, Key k1, Shown* s, KDVW_STATS* stats) {
  Key pair[2] = {k0, k1};
  uint32_t mask = 0;
  select(b, pair, 2, &mask);
  code(c, 1);
  put_colour(c, k0, true, stats);
  put_colour(c, k1, true, stats);
  put_bits(c, mask, 2);
  c->last_kind = 1;
  c->colours[0] = k0;
  c->colours[1] = k1;
  show_pair(s, pair, mask, c->colour24);
  ++stats->two_colour;
}

void four_colour(Coder* c, const Block& b, const std::vector<Key>& set, Shown* s, KDVW_STATS* stats) {
  Key colours[4];
  for (int32_t n = 0; n < 4; ++n) colours[n] = set[n < static_cast<int32_t>(set.size()) ? n : 0];
  uint32_t word = 0;
  select(b, colours, 4, &word);
  code(c, 0);
  c->last_kind = 0;
  for (int32_t n = 0; n < 4; ++n) {
    c->colours[n] = colours[n];
    c->cached[n] = put_colour(c, colours[n], false, stats);
  }
  put_bits(c, word, 4);
  show_four(s, c->colours, c->cached, word);
  ++stats->four_colour;
}

void raw(Coder* c, const Block& b, Shown* s, KDVW_STATS* stats) {
  code(c, 1);
  if (c->colour24) {
    c->group.insert(c->group.end(), 6, 0);
    for (int32_t i = 0; i < 16; ++i) put_bits(c, b.want[i], 3);
    c->colours[0] = c->colours[1] = 0;
    for (int32_t i = 0; i < 16; ++i) s->put(i, b.want[i], false, true);
  } else {
    c->group.push_back(static_cast<uint8_t>(b.want[0]));
    c->group.push_back(static_cast<uint8_t>(b.want[0]));
    for (int32_t i = 0; i < 16; ++i) c->group.push_back(static_cast<uint8_t>(b.want[i]));
    c->colours[0] = c->colours[1] = b.want[0];
    for (int32_t i = 0; i < 16; ++i) s->put(i, b.want[i], false);
  }
  c->last_kind = 1;
  ++stats->raw;
}

void add_distinct(std::vector<Key>* set, Key k) {
  if (std::find(set->begin(), set->end(), k) == set->end()) set->push_back(k);
}

void encode_block(Coder* c, const Block& b, Shown* s, KDVW_STATS* stats) {
  bool all_keep = std::all_of(b.keep, b.keep + 16, [](bool k) { return k; });
  if (try_repeat(c, b, s, stats)) return;
  if (all_keep) return solid(c, 0, s, stats);
  std::vector<Key> all, changed;
  for (int32_t i = 0; i < 16; ++i) {
    add_distinct(&all, b.want[i]);
    if (!b.keep[i]) add_distinct(&changed, b.want[i]);
  }
  if (all.size() == 1) return solid(c, all[0], s, stats);
  if (all.size() == 2) return two_colour(c, b, all[0], all[1], s, stats);
  if (changed.size() == 1) return two_colour(c, b, 0, changed[0], s, stats);
  if (all.size() <= 4) return four_colour(c, b, all, s, stats);
  if (changed.size() <= 3) {
    changed.insert(changed.begin(), 0);
    return four_colour(c, b, changed, s, stats);
  }
  raw(c, b, s, stats);
}

// Codes one frame whose wanted keys are given per pixel.
void encode_frame(KDVW_MOVIE* movie, const std::vector<Key>& want, const char* token) {
  Coder c;
  c.colour24 = movie->colour24;
  std::fill(c.cache_valid, c.cache_valid + 128, false);
  std::vector<uint8_t> data;
  const int32_t w = movie->width;
  for (int32_t by = 0; by < movie->height / 4; ++by) {
    for (int32_t bx = 0; bx < w / 4; ++bx) {
      Block b;
      size_t origin = static_cast<size_t>(by) * 4 * w + bx * 4;
      for (int32_t i = 0; i < 16; ++i) {
        size_t at = origin + static_cast<size_t>(i >> 2) * w + (i & 3);
        b.want[i] = want[at];
        Key shown = movie->colour24 ? movie->shown24[at] : movie->shown8[at];
        b.keep[i] = shown == want[at];
      }
      Shown s{movie, origin};
      encode_block(&c, b, &s, &movie->stats);
      if (c.in_group == 4) flush_group(&c, &data);
    }
  }
  flush_group(&c, &data);
  chunk(movie, token, data);
}

uint16_t channel(uint32_t value8, uint32_t mask) {
  if (!mask) return 0;
  int32_t width = std::min(std::popcount(mask), 8), shift = std::countr_zero(mask);
  return static_cast<uint16_t>((value8 >> (8 - width)) << shift);
}

}  // namespace

void kdvw_Header(KDVW_MOVIE* movie, int32_t width, int32_t height, int32_t period, uint32_t version) {
  std::vector<uint8_t> data;
  put32(&data, static_cast<uint32_t>(width));
  put32(&data, static_cast<uint32_t>(height));
  put32(&data, 0);
  put32(&data, static_cast<uint32_t>(period));
  put32(&data, version);
  chunk(movie, "xVDK", data);
}

void kdvw_Begin(KDVW_MOVIE* movie, int32_t width, int32_t height, int32_t period, bool colour24) {
  *movie = KDVW_MOVIE{};
  movie->width = width;
  movie->height = height;
  movie->colour24 = colour24;
  size_t pixels = static_cast<size_t>(width) * height;
  movie->shown8.assign(colour24 ? 0 : pixels, 0);
  movie->shown24.assign(colour24 ? pixels : 0, 0);
  movie->shown_biased.assign(colour24 ? pixels : 0, 0);
  kdvw_Header(movie, width, height, period, colour24 ? 0x80000022u : 0x22u);
}

void kdvw_Palette(KDVW_MOVIE* movie, const uint8_t* rgb768) {
  chunk(movie, "pVDK", std::vector<uint8_t>(rgb768, rgb768 + 768));
}

void kdvw_MonoSound(KDVW_MOVIE* movie, const uint8_t* samples, uint32_t count, uint8_t level) {
  std::vector<uint8_t> data;
  sample_block(&data, samples, count, level);
  chunk(movie, "aVDK", data);
}

void kdvw_StereoSound(KDVW_MOVIE* movie, const uint8_t* left, const uint8_t* right, uint32_t count, uint8_t left_level,
                      uint8_t right_level) {
  std::vector<uint8_t> data;
  sample_block(&data, left, count, left_level);
  sample_block(&data, right, count, right_level);
  chunk(movie, "sVDK", data);
}

void kdvw_Frame8(KDVW_MOVIE* movie, const uint8_t* indices) {
  std::vector<Key> want(indices, indices + static_cast<size_t>(movie->width) * movie->height);
  // Index 0 would read as "unchanged": such pixels show index 1.
  for (Key& k : want) k = k ? k : 1;
  encode_frame(movie, want, "iVDK");
}

void kdvw_Frame24(KDVW_MOVIE* movie, const uint8_t* rgb) {
  size_t pixels = static_cast<size_t>(movie->width) * movie->height;
  std::vector<Key> want(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    // A zero red or blue byte would read as transparent on some display: visible colours
    // keep at least the smallest step of both.
    uint32_t red = std::max<uint32_t>(rgb[i * 3], 1), green = rgb[i * 3 + 1];
    uint32_t half_blue = std::max<uint32_t>(rgb[i * 3 + 2] >> 1, 1);
    want[i] = half_blue | green << 8 | red << 16;
  }
  encode_frame(movie, want, "i42K");
}

void kdvw_Chunk(KDVW_MOVIE* movie, const char* token, const std::vector<uint8_t>& data) { chunk(movie, token, data); }

std::vector<uint16_t> kdvw_Shown16(const KDVW_MOVIE& movie, uint32_t red_mask, uint32_t green_mask,
                                   uint32_t blue_mask) {
  std::vector<uint16_t> out(movie.shown24.size(), 0);
  for (size_t i = 0; i < out.size(); ++i) {
    Key k = movie.shown24[i];
    if (k == 0) continue;
    uint32_t red = k >> 16 & 0xFF, green = k >> 8 & 0xFF, blue = (k & 0xFF) * 2;
    if (movie.shown_biased[i]) {
      red = std::min(red + 4, 255u);
      green = std::min(green + 2, 255u);
      blue = std::min(blue + 4, 255u);
    }
    uint16_t pixel =
        static_cast<uint16_t>(channel(red, red_mask) | channel(green, green_mask) | channel(blue, blue_mask));
    out[i] = pixel ? pixel : 1;
  }
  return out;
}

bool kdvw_Write(const std::string& path, const KDVW_MOVIE& movie, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(movie.bytes.data()), static_cast<std::streamsize>(movie.bytes.size()));
  if (!out) {
    if (error) *error = path + ": cannot write";
    return false;
  }
  return true;
}
