// The terrain's constant tables: texture coordinates and far colours of the eight tile orientations.
#include "flight/view/terrain_render.h"

namespace {

constexpr int32_t kOne = 0x10000;
constexpr int32_t kLowest = 0x200;    // 1/128 of the tile
constexpr int32_t kHighest = 0xFE00;  // 127/128

// Tile coordinates (u, v) of the block point (X, Z), both 16.16 fractions of the block.
constexpr void orient(int32_t o, int32_t X, int32_t Z, int32_t* u, int32_t* v) {
  switch (o) {
    case 0: *u = X, *v = Z; break;
    case 1: *u = kOne - X, *v = Z; break;
    case 2: *u = X, *v = kOne - Z; break;
    case 3: *u = kOne - X, *v = kOne - Z; break;
    case 4: *u = Z, *v = kOne - X; break;
    case 5: *u = Z, *v = X; break;
    case 6: *u = kOne - Z, *v = kOne - X; break;
    default: *u = kOne - Z, *v = X; break;
  }
}

constexpr int32_t clamp(int32_t t) { return t < kLowest ? kLowest : t > kHighest ? kHighest : t; }

constexpr _TERRAIN_LAYOUTS build() {
  _TERRAIN_LAYOUTS t{};
  for (int32_t o = 0; o < 8; ++o) {
    for (int32_t r = 0; r < 4; ++r) {
      for (int32_t c = 0; c < 4; ++c) {
        const int32_t cell = r * 4 + c;
        for (int32_t corner = 0; corner < 4; ++corner) {
          int32_t u = 0, v = 0;
          orient(o, (c + (corner & 1)) * kOne / 4, (r + (corner >> 1)) * kOne / 4, &u, &v);
          t.uv[o][cell][corner][0] = clamp(u);
          t.uv[o][cell][corner][1] = clamp(v);
        }
        // The tile cell holding the cell's centre gives its two far colours.
        int32_t u = 0, v = 0;
        orient(o, (2 * c + 1) * kOne / 8, (2 * r + 1) * kOne / 8, &u, &v);
        const int32_t tc = (u * 4) >> 16, tr = (v * 4) >> 16;
        const auto z_side = static_cast<uint8_t>(2 * (tr * 4 + tc));
        const bool swapped = o == 1 || o == 3;
        t.far_colour[o][cell][0] = swapped ? z_side + 1 : z_side;
        t.far_colour[o][cell][1] = swapped ? z_side : z_side + 1;
      }
    }
  }
  return t;
}

}  // namespace

const _TERRAIN_LAYOUTS terrain_Layouts = build();
