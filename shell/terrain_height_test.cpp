// The terrain's point queries: heights over the cell triangles, the highest corner and the water bits.
#include "shell/terrain_height.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A flat height map owned by the test, made current.
struct Heights {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(TERRAIN_HEIGHT_BYTES, 0);
  Heights() { terrain_Heights = bytes.data(); }
  ~Heights() { terrain_Heights = nullptr; }
  void set(uint32_t c, uint32_t r, uint8_t v) { bytes[r * 512 + c] = v; }
};

// A position in cell (c, r) with 7-bit fractions fx and fz.
_FIX_VECTOR at(uint32_t c, uint32_t r, uint32_t fx, uint32_t fz) {
  return {static_cast<int32_t>(c << 23 | fx << 16), 12345, static_cast<int32_t>(r << 23 | fz << 16)};
}

TEST(TerrainHeight, CornersTrianglesFlooringAndWrap) {
  Heights h;
  // Cell (10, 20): corners (c, r) = 1, (c, r+1) = 1, (c+1, r+1) = 1, (c+1, r) = 3 in bytes.
  h.set(10, 20, 1), h.set(10, 21, 1), h.set(11, 21, 1), h.set(11, 20, 3);
  _FIX_VECTOR p = at(10, 20, 0, 0);
  EXPECT_EQ(terrain_Height(&p), 4 << 16);  // on the corner: byte x 4 << 16
  p = at(11, 20, 0, 0);
  EXPECT_EQ(terrain_Height(&p), 12 << 16);
  // fx = fz = 1 takes the z-side triangle (4); the x-side one would floor to 3.
  p = at(10, 20, 1, 1);
  EXPECT_EQ(terrain_Height(&p), 4 << 16);
  // x side: 4 + ((12 - 4) x 127 >> 7) + ((4 - 12) x 64 >> 7) = 4 + 7 - 4.
  p = at(10, 20, 64, 1);
  EXPECT_EQ(terrain_Height(&p), 7 << 16);
  // On the edge from (c, r) to (c, r + 1) the x corners play no part.
  h.set(10, 21, 5);
  p = at(10, 20, 0, 64);
  EXPECT_EQ(terrain_Height(&p), (4 + (16 * 64 >> 7)) << 16);

  // Each partial product floors: (4 + (-4 >> 7)) = 3; and a negative sum becomes 0.
  h.set(30, 30, 1);
  p = at(30, 30, 0, 1);
  EXPECT_EQ(terrain_Height(&p), 3 << 16);
  h.set(40, 41, 1);
  p = at(40, 40, 1, 1);  // 0 + (4 >> 7) + (-4 >> 7) = -1
  EXPECT_EQ(terrain_Height(&p), 0);

  // Across x = 2^32: column 511 interpolates toward column 0.
  h.set(0, 101, 10);
  p = at(511, 100, 64, 127);
  EXPECT_EQ(terrain_Height(&p), 20 << 16);
  // Across z as well, and the point with x = 2^32 - 1 lies in column 511.
  h.set(0, 0, 10);
  p = {-1, 0, static_cast<int32_t>(0xFFFFFFFFu)};
  EXPECT_EQ(terrain_Height(&p), (((40 * 127) >> 7)) << 16);
}

TEST(TerrainHeight, MaxCornerCellHeightAndWrap) {
  Heights h;
  h.set(511, 511, 3), h.set(0, 511, 7), h.set(511, 0, 5), h.set(0, 0, 200);
  _FIX_VECTOR p = at(511, 511, 100, 10);
  EXPECT_EQ(terrain_MaxCornerHeight(&p), 800 << 16);
  EXPECT_EQ(terrain_CellHeight(&p), 12 << 16);
  p = at(0, 0, 127, 127);
  EXPECT_EQ(terrain_CellHeight(&p), 800 << 16);
  EXPECT_EQ(terrain_MaxCornerHeight(&p), 800 << 16);
  h.set(0, 0, 255);  // the highest byte: 16320 ft
  EXPECT_EQ(terrain_CellHeight(&p), 1020 << 16);
}

TEST(TerrainWater, BitsMostSignificantFirst) {
  std::vector<uint8_t> water(TERRAIN_WATER_BYTES, 0);
  terrain_Water = water.data();
  water[7 * 64 + 1] = 0x80;  // row 7, column 8: land
  water[9 * 64 + 63] = 0xFF;
  _FIX_VECTOR p = at(8, 7, 5, 5);
  EXPECT_FALSE(terrain_IsWater(&p));
  p = at(9, 7, 0, 0);
  EXPECT_TRUE(terrain_IsWater(&p));
  p = at(7, 7, 0, 0);
  EXPECT_TRUE(terrain_IsWater(&p));
  for (uint32_t c = 504; c < 512; c++) {
    p = at(c, 9, 0, 0);
    EXPECT_FALSE(terrain_IsWater(&p)) << c;
    p = at(c, 10, 0, 0);
    EXPECT_TRUE(terrain_IsWater(&p)) << c;
  }
  terrain_Water = nullptr;
  EXPECT_FALSE(terrain_IsWater(&p));  // no water map loaded: land everywhere
}

}  // namespace
