// The terrain's layer checks, tile-set parsing and the face test.
#include "graphics/terrain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/draw_view.h"
#include "graphics/img.h"
#include "graphics/tri.h"
#include "shell/mem.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"

namespace {

// A tile set of n tiles as its file holds it: tile t's texel (r, c) = t x 64 + r + 3c.
std::vector<uint8_t> tile_file(uint32_t n) {
  std::vector<uint8_t> f;
  auto u32 = [&f](uint32_t v) {
    for (int k = 0; k < 4; k++) f.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  u32(n);
  for (uint32_t t = 0; t < n; t++) u32(0x12000000u | (t * 16384));
  u32(n * 16384);
  for (uint32_t t = 0; t < n; t++)
    for (uint32_t r = 0; r < 128; r++)
      for (uint32_t c = 0; c < 128; c++) f.push_back(static_cast<uint8_t>(t * 64 + r + 3 * c));
  u32(1024);
  for (uint32_t i = 0; i < 256; i++) f.insert(f.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0xAA});
  for (uint32_t i = 0; i < 32 * n; i++) f.push_back(static_cast<uint8_t>(200 + i % 50));
  return f;
}

// The file in a block of the main pool, as level loading hands it over.
uint8_t* in_pool(const std::vector<uint8_t>& bytes) {
  auto* block = static_cast<uint8_t*>(mem_Alloc(static_cast<uint32_t>(bytes.size()), 4, 0, "DEPTH TILES"));
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

TEST(TerrainTiles, ParsesAndHalvesATwoTileFile) {
  testkit_InitPools();
  void* mark = mem_Alloc(0, 4, 0, "terrain test mark");
  std::vector<uint8_t> file = tile_file(2);

  ASSERT_EQ(terrain_ParseTileFileReduced(in_pool(file), static_cast<uint32_t>(file.size()), false), 0);
  EXPECT_EQ(terrain_Tiles.detail, 7);
  EXPECT_EQ(terrain_Tiles.texel_bytes, 32768u);
  ASSERT_NE(terrain_Tiles.textures, nullptr);
  EXPECT_EQ(terrain_Tiles.textures[1].texels, terrain_Tiles.texels + 16384);
  EXPECT_EQ(terrain_Tiles.textures[1].log2_width, 7);
  EXPECT_EQ(pal_ImagePalette[3 * 10], 5);  // red from the third byte of entry 10
  EXPECT_EQ(pal_ImagePalette[3 * 10 + 1], 245);
  EXPECT_EQ(pal_ImagePalette[3 * 10 + 2], 10);

  ASSERT_EQ(terrain_ParseTileFileReduced(in_pool(file), static_cast<uint32_t>(file.size()), true), 0);
  const _TERRAIN_TILES& t = terrain_Tiles;
  EXPECT_EQ(t.detail, 6);
  EXPECT_EQ(t.count, 2u);
  EXPECT_EQ(t.texel_bytes, 8192u);
  EXPECT_EQ(terrain_TileEntry(0), 0x12000000u);
  EXPECT_EQ(terrain_TileEntry(1), 0x12000000u | 4096);
  // Tile 1's 64 x 64 texel (r, c) is the full tile's texel (2r, 2c).
  for (uint32_t r : {0u, 1u, 33u, 63u})
    for (uint32_t c : {0u, 5u, 63u}) EXPECT_EQ(t.texels[4096 + r * 64 + c], uint8_t(64 + 2 * r + 6 * c)) << r << c;
  EXPECT_EQ(t.palette, t.texels + 8192 + 4);
  EXPECT_EQ(t.palette[4 * 10], 10);
  EXPECT_EQ(t.palette[4 * 255 + 3], 0xAA);
  EXPECT_EQ(t.far_colours, t.palette + 1024);
  EXPECT_EQ(t.far_colours[0], 200);
  EXPECT_EQ(t.far_colours[63], 200 + 63 % 50);
  // The block shrank to the halved tile set and still reads as one.
  EXPECT_EQ(t.size, 4 + 8 + 4 + 8192 + 4 + 1024 + 64u);
  const _MEM_BLOCK* header = reinterpret_cast<const _MEM_BLOCK*>(t.block - MEM_HEADER_SIZE);
  EXPECT_EQ(header->size, t.size);
  EXPECT_STREQ(header->label, "DEPTH TILES");
  for (uint32_t i = 0; i < 2; i++) {
    EXPECT_EQ(t.textures[i].texels, t.texels + i * 4096);
    EXPECT_EQ(t.textures[i].log2_width, 6);
    EXPECT_EQ(t.textures[i].log2_height, 6);
    EXPECT_EQ(t.textures[i].flags, TERRAIN_TILE_FLAGS);
    EXPECT_EQ(t.textures[i].cache, nullptr);
  }
  terrain_ResetArt();
  mem_ReleaseFrom(mark);
}

TEST(TerrainTiles, TheMemorySettingDecidesTheHalving) {
  testkit_InitPools();
  void* mark = mem_Alloc(0, 4, 0, "terrain test mark");
  std::vector<uint8_t> file = tile_file(2);
  const int32_t saved = settings_Current.memory;
  for (int32_t memory : {0, 1, 2}) {
    settings_Current.memory = memory;  // LOW, MEDIUM, HIGH; the display is not in hardware mode
    ASSERT_EQ(terrain_ParseTileFile(in_pool(file), static_cast<uint32_t>(file.size())), 0);
    EXPECT_EQ(terrain_Tiles.detail, memory == 2 ? 7 : 6) << memory;
    EXPECT_EQ(terrain_Tiles.textures[1].log2_width, memory == 2 ? 7 : 6) << memory;
  }
  settings_Current.memory = saved;
  terrain_ResetArt();
  mem_ReleaseFrom(mark);
}

TEST(TerrainTiles, RefusesTruncatedAndInconsistentFiles) {
  testkit_InitPools();
  void* mark = mem_Alloc(0, 4, 0, "terrain test mark");
  std::vector<uint8_t> good = tile_file(2);
  auto with_word = [&good](size_t offset, uint32_t v) {
    std::vector<uint8_t> f = good;
    for (int k = 0; k < 4; k++) f[offset + k] = static_cast<uint8_t>(v >> (8 * k));
    return f;
  };
  std::vector<std::vector<uint8_t>> bad = {
      with_word(0, 0),           // no tiles
      with_word(0, 3),           // more tiles than texels
      with_word(0, 0xFFFFFFFF),  // a count whose entry table runs far past the file
      with_word(12, 16384),      // T for one tile only
      with_word(12, 0xFFFFFFFF),
      with_word(16 + 32768, 1020),  // a short palette
      with_word(16 + 32768, 0x7FFFFFFF),
  };
  for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{11}, size_t{15}, size_t{16 + 32767}, size_t{16 + 32770},
                     good.size() - 1025 - 64, good.size() - 1})
    bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
  for (size_t k = 0; k < bad.size(); k++) {
    // A heap block of exactly the file's bytes, so that a read past them is caught by the
    // address checker.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bad[k].size() + (bad[k].empty() ? 1 : 0)]);
    if (!bad[k].empty()) std::memcpy(exact.get(), bad[k].data(), bad[k].size());
    for (bool reduce : {false, true}) {
      terrain_Tiles = {};
      EXPECT_EQ(terrain_ParseTileFileReduced(exact.get(), static_cast<uint32_t>(bad[k].size()), reduce), -1) << k;
      EXPECT_EQ(terrain_Tiles.block, nullptr) << k;
    }
  }
  EXPECT_EQ(terrain_ParseTileFileReduced(nullptr, 100, false), -1);
  // Bytes after the far colours are not part of the tile set.
  std::vector<uint8_t> longer = good;
  longer.resize(good.size() + 7, 0);
  EXPECT_EQ(terrain_ParseTileFileReduced(in_pool(longer), static_cast<uint32_t>(longer.size()), false), 0);
  EXPECT_EQ(terrain_Tiles.size, good.size());
  terrain_ResetArt();
  mem_ReleaseFrom(mark);
}

TEST(TerrainLayers, RefusesMapsOfTheWrongSizeAndUnknownTiles) {
  std::vector<uint8_t> pixels(TERRAIN_HEIGHT_BYTES), bits(TERRAIN_WATER_BYTES);
  EXPECT_FALSE(terrain_SetHeightMap(pixels.data(), 256, 512, 256 * 512));
  EXPECT_FALSE(terrain_SetHeightMap(pixels.data(), 512, 511, 512 * 511));
  EXPECT_FALSE(terrain_SetHeightMap(pixels.data(), 512, 512, 512 * 512 * 2));  // 16-bit delivery
  EXPECT_FALSE(terrain_SetHeightMap(nullptr, 512, 512, 512 * 512));
  EXPECT_EQ(terrain_Heights, nullptr);
  EXPECT_TRUE(terrain_SetHeightMap(pixels.data(), 512, 512, 512 * 512));
  EXPECT_EQ(terrain_Heights, pixels.data());
  EXPECT_FALSE(terrain_SetShadeMap(pixels.data(), 512, 256, 512 * 256));
  EXPECT_TRUE(terrain_SetShadeMap(pixels.data(), 512, 512, 512 * 512));
  EXPECT_FALSE(terrain_SetWaterMap(bits.data(), 512, 512, 512 * 512));  // an 8-bit picture
  EXPECT_FALSE(terrain_SetWaterMap(bits.data(), 512, 256, 512 * 32));
  EXPECT_TRUE(terrain_SetWaterMap(bits.data(), 512, 512, 512 * 64));

  terrain_Tiles.count = 3;
  std::vector<uint8_t> map(TERRAIN_TILE_MAP_BYTES, 0);
  map[100] = 2;
  map[TERRAIN_BLOCK_ENTRIES + 50] = 0x75;  // block 100: 5, block 101: 7
  EXPECT_FALSE(terrain_SetTileMap(map.data(), TERRAIN_TILE_MAP_BYTES - 1));
  EXPECT_FALSE(terrain_SetTileMap(map.data(), TERRAIN_TILE_MAP_BYTES + 1));
  ASSERT_TRUE(terrain_SetTileMap(map.data(), TERRAIN_TILE_MAP_BYTES));
  EXPECT_EQ(terrain_TileOf(100), 2);
  EXPECT_EQ(terrain_OrientationOf(100), 5);
  EXPECT_EQ(terrain_OrientationOf(101), 7);
  terrain_TileMap = nullptr;
  std::vector<uint8_t> unknown = map;
  unknown[16383] = 3;  // at the tile count
  EXPECT_FALSE(terrain_SetTileMap(unknown.data(), TERRAIN_TILE_MAP_BYTES));
  std::vector<uint8_t> turned = map;
  turned[TERRAIN_TILE_MAP_BYTES - 1] = 0x80;  // orientation 8 is not defined
  EXPECT_FALSE(terrain_SetTileMap(turned.data(), TERRAIN_TILE_MAP_BYTES));
  EXPECT_EQ(terrain_TileMap, nullptr);
  terrain_ResetArt();
  terrain_ResetHeights();
}

// Face records over three vertices in a 640 x 480 view.
struct Faces {
  _POLY_VERTEX v[3] = {};
  _TRI_FACE face = {};
  _SCREEN_VIEW saved = draw_CurrentView;
  int32_t saved_near = tri_NearPlane;
  Faces() {
    draw_CurrentView.sub_x0 = 0, draw_CurrentView.sub_y0 = 0;
    draw_CurrentView.sub_x1 = 640 * 128, draw_CurrentView.sub_y1 = 480 * 128;
    tri_NearPlane = 0x1000;
    for (int k = 0; k < 3; k++) face.vertex[k] = &v[k];
  }
  ~Faces() {
    draw_CurrentView = saved;
    tri_NearPlane = saved_near;
  }
  void screen(int k, int32_t x, int32_t y, int32_t depth = 0x100000) {
    v[k].screen_x = x * 128, v[k].screen_y = y * 128, v[k].depth = depth;
  }
  void view(int k, int32_t x, int32_t y, int32_t depth) { v[k].view_x = x, v[k].view_y = y, v[k].depth = depth; }
};

TEST(TerrainFaces, ClassifiesByDepthWindowAndWinding) {
  Faces f;
  f.screen(0, 100, 100), f.screen(1, 100, 200), f.screen(2, 200, 100);
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_FRONT);
  std::swap(f.face.vertex[1], f.face.vertex[2]);
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_BACK);
  std::swap(f.face.vertex[1], f.face.vertex[2]);
  f.screen(0, 10, 10), f.screen(1, 20, 20), f.screen(2, 30, 30);  // degenerate: front
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_FRONT);

  // Wholly outside one edge of the window; a vertex on the edge keeps the face.
  f.screen(0, -10, 100), f.screen(1, -20, 200), f.screen(2, -1, 150);
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_HIDDEN);
  f.screen(2, 0, 150);
  EXPECT_NE(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_HIDDEN);
  f.screen(0, 100, 481), f.screen(1, 200, 500), f.screen(2, 300, 490);
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_HIDDEN);
  f.screen(0, 700, 10), f.screen(1, 650, 20), f.screen(2, 641, 30);
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_HIDDEN);
  f.screen(0, 100, -5), f.screen(1, 200, -50), f.screen(2, 300, -1);
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_HIDDEN);

  // All three nearer than the near distance: hidden, whatever the screen says.
  f.screen(0, 100, 100, 0xFFF), f.screen(1, 100, 200, 0), f.screen(2, 200, 100, -5);
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_HIDDEN);
  // The terrain form uses 16 ft: a face 8 ft away is hidden there but not for the object drawers.
  f.screen(0, 100, 100, 0x8000), f.screen(1, 100, 200, 0x8000), f.screen(2, 200, 100, 0x8000);
  EXPECT_EQ(terrain_ClassifyTerrainTriangle(&f.face), TERRAIN_FACE_HIDDEN);
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_FRONT);
}

TEST(TerrainFaces, PartlyNearFacesUseTheNormal) {
  Faces f;
  // A floor 16 ft below the eye, one corner behind the near plane: seen from above when the
  // normal (a - b) x (a - c) points down, toward the eye's side of the sum of the corners.
  const int32_t y = -0x10000;
  f.view(0, 0, y, 0x800), f.view(1, 0x10000, y, 0x80000), f.view(2, -0x10000, y, 0x80000);
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_FRONT);
  std::swap(f.face.vertex[1], f.face.vertex[2]);
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_BACK);
  // The same corners are all beyond 1 ft for the object drawers once moved out a little.
  f.view(0, 0, y, 0x20000), f.view(1, 0x10000, y, 0x80000), f.view(2, -0x10000, y, 0x80000);
  for (int k = 0; k < 3; k++) f.v[k].screen_x = f.v[k].screen_y = 100 * 128;
  EXPECT_EQ(terrain_ClassifyTriangle(&f.face), TERRAIN_FACE_FRONT);  // degenerate on screen
}

}  // namespace
