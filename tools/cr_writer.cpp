// The colour-map writer: the candidates of each colour-cube cell.
#include "tools/cr_writer.h"

#include <cstddef>
#include <cstdint>

namespace {

// Squared distances from an entry to the nearest and the farthest colour of the cell.
struct Reach {
  int64_t near, far;
};

Reach reach(const uint8_t* colour, const int32_t low[3]) {
  Reach out = {0, 0};
  for (int32_t c = 0; c < 3; ++c) {
    int64_t v = colour[c], lo = low[c], hi = low[c] + 63;
    int64_t outside = v < lo ? lo - v : (v > hi ? v - hi : 0);
    int64_t farthest = v - lo > hi - v ? v - lo : hi - v;
    out.near += outside * outside;
    out.far += farthest * farthest;
  }
  return out;
}

void put_u32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> crw_BuildColourMap(const uint8_t* palette) {
  std::vector<uint8_t> out(64 * 4);
  for (int32_t cell = 0; cell < 64; ++cell) {
    const int32_t low[3] = {(cell >> 4) * 64, (cell >> 2 & 3) * 64, (cell & 3) * 64};
    // No colour of the cell lies farther from its nearest entry than from the entry whose
    // farthest colour is nearest; an entry beyond that bound is never the nearest one.
    int64_t bound = INT64_MAX;
    for (int32_t i = 1; i < 256; ++i) {
      int64_t far = reach(palette + i * 3, low).far;
      if (far < bound) bound = far;
    }
    std::vector<uint8_t> list;
    for (int32_t i = 1; i < 256; ++i)
      if (reach(palette + i * 3, low).near <= bound) list.push_back(static_cast<uint8_t>(i));
    put_u32(&out, static_cast<size_t>(cell) * 4, static_cast<uint32_t>(out.size()));
    out.push_back(static_cast<uint8_t>(list.size()));
    out.insert(out.end(), list.begin(), list.end());
  }
  return out;
}
