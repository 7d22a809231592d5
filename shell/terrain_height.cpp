// The level's height and water layers and the point queries on them.
#include "shell/terrain_height.h"

#include <initializer_list>

// The layers: set by level loading, forgotten with the level (terrain_ResetHeights).
uint8_t* terrain_Heights = nullptr;
uint8_t* terrain_Water = nullptr;

namespace {

constexpr uint32_t kCellMask = TERRAIN_CELLS - 1;

struct Cell {
  uint32_t c, r;   // cell column and row
  int32_t fx, fz;  // 7-bit fractions within the cell
};

Cell cell_of(const _FIX_VECTOR* position) {
  uint32_t x = static_cast<uint32_t>(position->x), z = static_cast<uint32_t>(position->z);
  return {(x >> 23) & kCellMask, (z >> 23) & kCellMask, static_cast<int32_t>((x >> 16) & 127),
          static_cast<int32_t>((z >> 16) & 127)};
}

// Corner height in units of 16 ft (4 x the byte), with wrapping indices; flat ground at 0
// while no height map is loaded.
int32_t corner(uint32_t c, uint32_t r) {
  if (!terrain_Heights) return 0;
  return 4 * terrain_Heights[(r & kCellMask) * TERRAIN_CELLS + (c & kCellMask)];
}

bool is_full_picture(int32_t width, int32_t height, int32_t byte_size, int32_t expected_bytes) {
  return width == TERRAIN_CELLS && height == TERRAIN_CELLS && byte_size == expected_bytes;
}

}  // namespace

int32_t terrain_CellHeight(const _FIX_VECTOR* position) {
  Cell k = cell_of(position);
  return corner(k.c, k.r) << 16;
}

int32_t terrain_MaxCornerHeight(const _FIX_VECTOR* position) {
  Cell k = cell_of(position);
  int32_t h = corner(k.c, k.r);
  for (int32_t v : {corner(k.c + 1, k.r), corner(k.c + 1, k.r + 1), corner(k.c, k.r + 1)})
    if (v > h) h = v;
  return h << 16;
}

int32_t terrain_Height(const _FIX_VECTOR* position) {
  Cell k = cell_of(position);
  int32_t h;
  if (k.fx <= k.fz) {
    // The triangle on the z side of the diagonal from (c, r) to (c + 1, r + 1).
    int32_t h00 = corner(k.c, k.r), h01 = corner(k.c, k.r + 1), h11 = corner(k.c + 1, k.r + 1);
    h = h00 + (((h01 - h00) * k.fz) >> 7) + (((h11 - h01) * k.fx) >> 7);
  } else {
    int32_t gx = 128 - k.fx, gz = 128 - k.fz;
    int32_t h11 = corner(k.c + 1, k.r + 1), h10 = corner(k.c + 1, k.r), h00 = corner(k.c, k.r);
    h = h11 + (((h10 - h11) * gz) >> 7) + (((h00 - h10) * gx) >> 7);
  }
  return h < 0 ? 0 : h << 16;
}

bool terrain_IsWater(const _FIX_VECTOR* position) {
  // Like the flat ground without a height map: no water map, no water.
  if (!terrain_Water) return false;
  Cell k = cell_of(position);
  uint8_t byte = terrain_Water[k.r * TERRAIN_WATER_ROW_BYTES + ((k.c >> 3) & 63)];
  return (byte & (0x80 >> (k.c & 7))) == 0;
}

int32_t terrain_BlockIndex(const _FIX_VECTOR* position) {
  uint32_t x = static_cast<uint32_t>(position->x), z = static_cast<uint32_t>(position->z);
  return static_cast<int32_t>(((z >> 25) & 127) * TERRAIN_BLOCKS + ((x >> 25) & 127));
}

bool terrain_SetHeightMap(uint8_t* pixels, int32_t width, int32_t height, int32_t byte_size) {
  if (!pixels || !is_full_picture(width, height, byte_size, TERRAIN_HEIGHT_BYTES)) return false;
  terrain_Heights = pixels;
  return true;
}

bool terrain_SetWaterMap(uint8_t* bits, int32_t width, int32_t height, int32_t byte_size) {
  if (!bits || !is_full_picture(width, height, byte_size, TERRAIN_WATER_BYTES)) return false;
  terrain_Water = bits;
  return true;
}

void terrain_ResetHeights() { terrain_Heights = terrain_Water = nullptr; }
