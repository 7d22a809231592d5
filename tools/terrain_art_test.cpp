// The demo installation's terrain art through the game's readers, and the landscape it describes.
#include "tools/terrain_art.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "graphics/img.h"
#include "graphics/terrain.h"
#include "shell/cfg.h"
#include "shell/efile.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "tools/content_test_support.h"
#include "world/terrain_blocks.h"

namespace {

// Runs the demo installation's terrain files and the generator's own output through the game's
// loaders and terrain queries. The fixture enters one installation for the whole suite, while each
// test works between a memory mark and a release, with the terrain reset first. Two tests read
// tile sets, tile maps and pictures from files, one feeds freshly generated layers straight to the
// terrain, and one reads the art configuration. Because the art comes from fixed seeds, a region
// generated again in a test describes the same airfield as the files.
std::string numbered(const char* format, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// The 512 cells of a side span the whole 32-bit range, since 512 << 23 is 2^32, so cells from 256
// on get negative coordinates: 511 gives -8388608. Shifting as unsigned keeps this free of signed
// overflow.
_FIX_VECTOR cell_corner(int32_t c, int32_t r) {
  return {static_cast<int32_t>(static_cast<uint32_t>(c) << 23), 0,
          static_cast<int32_t>(static_cast<uint32_t>(r) << 23)};
}

// Installed once for the whole program.
class DemoTerrain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = testkit_EnterDemoInstallation();
    ASSERT_NE(folder_, nullptr);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // The small block marks where this test's allocations begin; TearDown releases from it, so
  // loaded files need no release of their own.
  void SetUp() override { mark_ = mem_Alloc(0, 4, 0, "terrain art test"); }
  void TearDown() override {
    terrain_Reset();
    mem_ReleaseFrom(mark_);
  }
  static TestFolder* folder_;
  void* mark_ = nullptr;
};
TestFolder* DemoTerrain::folder_ = nullptr;

TEST_F(DemoTerrain, TileSetsAndTileMapsLoadThroughTheFileLayer) {
  for (int32_t n = 1; n <= TARTW_REGIONS; n++) {
    auto* tiles = static_cast<uint8_t*>(file_LoadFileEx(numbered("BMP%02d.BMS", n).c_str()));
    ASSERT_NE(tiles, nullptr) << n;
    // Only region 9 asks for the reduced form, so both paths get exercised. The tiles are 128 =
    // 2^7 texels wide, which goes with detail 7; the reduced set expects 6.
    ASSERT_EQ(terrain_ParseTileFileReduced(tiles, static_cast<uint32_t>(file_State.last_loaded_size), n == 9), 0);
    EXPECT_EQ(terrain_Tiles.count, static_cast<uint32_t>(TARTW_TILE_COUNT));
    EXPECT_EQ(terrain_Tiles.detail, n == 9 ? 6 : 7);
    // The spelling here differs in case from the names the generator writes, so loading also
    // depends on a lookup that ignores case. The block checks further down see the map set last.
    for (const char* format : {"AKDM%02d.REF", "akctf%02d.ref"}) {
      auto* map = static_cast<uint8_t*>(file_LoadFileEx(numbered(format, n).c_str()));
      ASSERT_NE(map, nullptr) << format << n;
      ASSERT_TRUE(terrain_SetTileMap(map, file_State.last_loaded_size)) << format << n;
    }
    TARTW_REGION g;
    tartw_MakeRegion(n - 1, &g);
    int32_t runway = g.airfield_row * TERRAIN_BLOCKS + g.airfield_column;
    // The map wraps, so a runway in row 127 has its northern half in row 0.
    int32_t north = ((g.airfield_row + 1) & 127) * TERRAIN_BLOCKS + g.airfield_column;
    EXPECT_EQ(terrain_TileOf(runway), TARTW_RUNWAY) << n;
    EXPECT_EQ(terrain_TileOf(north), TARTW_RUNWAY) << n;
    // The runway tile has its threshold bars at one end only, so the two halves need opposite
    // orientations to put bars at both outer ends.
    EXPECT_EQ(terrain_OrientationOf(runway), 0) << n;
    EXPECT_EQ(terrain_OrientationOf(north), 2) << n;  // the far threshold faces back
    // Every tile of the set is used somewhere, and the far colours are real colours.
    std::vector<int32_t> used(TARTW_TILE_COUNT, 0);
    for (int32_t i = 0; i < TERRAIN_BLOCK_ENTRIES; i++) used[terrain_TileOf(i)]++;
    for (int32_t t = 0; t < TARTW_TILE_COUNT; t++) {
      EXPECT_GT(used[t], 0) << "tile " << t << " region " << n;
      // Palette index 0 lies outside the material ramps, which start at 1. With 32 far colours a
      // tile, this looks at the first one of each tile.
      EXPECT_NE(terrain_Tiles.far_colours[t * 32], 0) << t;
    }
    // Each region's files are dropped before the next is loaded, and a new mark is taken because
    // TearDown will release from mark_ again.
    terrain_Reset();
    mem_ReleaseFrom(mark_);
    mark_ = mem_Alloc(0, 4, 0, "terrain art test");
  }
}

TEST_F(DemoTerrain, EveryRegionHasACoastHillsAndAFlatAirfield) {
  for (int32_t region = 0; region < TARTW_REGIONS; region++) {
    TARTW_REGION g;
    tartw_MakeRegion(region, &g);
    ASSERT_TRUE(terrain_SetHeightMap(g.heights.data(), 512, 512, static_cast<int32_t>(g.heights.size())));
    ASSERT_TRUE(terrain_SetWaterMap(g.water.data(), 512, 512, static_cast<int32_t>(g.water.size())));
    ASSERT_TRUE(terrain_SetShadeMap(g.shade.data(), 512, 512, static_cast<int32_t>(g.shade.size())));
    int32_t wet = 0, highest = 0;
    for (int32_t r = 0; r < 512; r++)
      for (int32_t c = 0; c < 512; c++) {
        _FIX_VECTOR p = cell_corner(c, r);
        wet += terrain_IsWater(&p);
        highest = std::max(highest, terrain_CellHeight(&p));
        // Water lies at sea level.
        if (terrain_IsWater(&p)) {
          ASSERT_EQ(terrain_MaxCornerHeight(&p), 0) << c << "," << r;
        }
      }
    // Of 262144 cells, more than 52428 and fewer than 209715 must be water, so neither land nor
    // sea may take over a region.
    EXPECT_GT(wet, 512 * 512 / 5) << region;
    EXPECT_LT(wet, 512 * 512 * 4 / 5) << region;
    EXPECT_GT(highest, (3000 << 8)) << region;  // hills above 3000 ft (16.16 units of 16 ft)
    // The runway's 2 x 1 blocks and a ring of one block are level dry land.
    int32_t flat = g.airfield_height * 4 << 16;
    // A block is 4 x 4 cells. For airfield row 10 this visits cell rows 36 to 51, the two runway
    // blocks plus one on either side; the mask by 511 wraps cells beyond the map's edge, -4
    // becoming 508.
    for (int32_t r = 4 * (g.airfield_row - 1); r < 4 * (g.airfield_row + 3); r++)
      for (int32_t c = 4 * (g.airfield_column - 1); c < 4 * (g.airfield_column + 2); c++) {
        _FIX_VECTOR p = cell_corner(c & 511, r & 511);
        // Both offsets are below the cell size of 0x800000, so the point stays in its cell but off
        // the corner, and the height between corners is tested too.
        p.x += 0x123456, p.z += 0x456789;
        ASSERT_EQ(terrain_Height(&p), flat) << region << ": " << c << "," << r;
        ASSERT_FALSE(terrain_IsWater(&p)) << region << ": " << c << "," << r;
      }
    EXPECT_GT(g.airfield_height, 0);
    // With 64 ft a step, the height byte may be 31 at most (1984 ft).
    EXPECT_LT(g.airfield_height * 64, 2000) << "the airfield stands on the coastal plain";
    // The layers were set from g's own vectors, so the reset comes while g still exists.
    terrain_Reset();
  }
}

TEST_F(DemoTerrain, ArtConfigurationHasEverySectionInCrLfLines) {
  ASSERT_EQ(cfg_Open("ART.CFG"), 1);
  int32_t value = 0;
  ASSERT_EQ(cfg_GetValue("LOCALE", "REGION", nullptr, 0, &value), 1);
  EXPECT_EQ(value, 1);
  char text[64];
  for (int32_t region = 1; region <= TARTW_REGIONS; region++)
    for (int32_t tod = 1; tod <= TARTW_TIMES_OF_DAY; tod++) {
      std::string section = "REG" + std::to_string(region) + "_TOD" + std::to_string(tod);
      ASSERT_NE(cfg_FindSection(section.c_str()), nullptr) << section;
      // The file has these keys in upper case, so the lookups must ignore case.
      for (const char* name : {"r1_start", "r1_end", "r2_start", "r2_end", "r3_start", "r3_end", "r4_start", "r4_end",
                               "cloud_start", "cloud_end", "haze", "smoke", "space"}) {
        std::string key = std::string(name) + "_rgb";
        ASSERT_EQ(cfg_GetValue(section.c_str(), key.c_str(), text, sizeof text, nullptr), 1) << section << key;
        int red = -1, green = -1, blue = -1;
        ASSERT_EQ(std::sscanf(text, "%d,%d,%d", &red, &green, &blue), 3) << text;
        EXPECT_TRUE(red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255) << text;
      }
      ASSERT_EQ(cfg_GetValue(section.c_str(), "brighten", text, sizeof text, nullptr), 1);
      int b[5];
      EXPECT_EQ(std::sscanf(text, "%d,%d,%d,%d,%d", &b[0], &b[1], &b[2], &b[3], &b[4]), 5) << text;
      ASSERT_EQ(cfg_GetValue(section.c_str(), "cool_haze", nullptr, 0, &value), 1);
      EXPECT_EQ(value, tod == 2 || tod == 4 ? 1 : 0);  // night and storm
    }
  // Regions end at 9; this also shows that a missing section gives null, which the section checks
  // above rely on.
  EXPECT_EQ(cfg_FindSection("REG10_TOD1"), nullptr);
  cfg_Close();
}

}  // namespace

namespace {

// The height, shade and sky pictures read through the game's own picture loader.
TEST_F(DemoTerrain, MapPicturesLoadThroughThePictureLoader) {
  for (int32_t n : {1, 9}) {
    auto* heights = static_cast<uint8_t*>(Pcx_loadimage(numbered("depth%02d.pcx", n).c_str(), 8));
    ASSERT_NE(heights, nullptr) << n;
    // img_Info describes the picture loaded last, so its size is used before the next load
    // replaces it.
    EXPECT_EQ(img_Info.width, 512);
    EXPECT_EQ(img_Info.height, 512);
    EXPECT_TRUE(terrain_SetHeightMap(heights, img_Info.width, img_Info.height, 512 * 512));
    auto* shade = static_cast<uint8_t*>(Pcx_loadimage(numbered("shadow%02d.pcx", n).c_str(), 8));
    ASSERT_NE(shade, nullptr) << n;
    EXPECT_TRUE(terrain_SetShadeMap(shade, img_Info.width, img_Info.height, 512 * 512));
    // Hills and sea: the map is not flat.
    int32_t lowest = 255, highest = 0;
    // A step of 97 does not divide the row length of 512, so the 2703 samples shift across the
    // columns instead of staying in a few.
    for (int32_t i = 0; i < 512 * 512; i += 97) {
      lowest = heights[i] < lowest ? heights[i] : lowest;
      highest = heights[i] > highest ? heights[i] : highest;
    }
    // The samples must differ by at least 65 steps, which is 4160 ft.
    EXPECT_GT(highest - lowest, 64) << n;
  }
  void* sky = Pcx_loadimage("skymono.pcx", 8);
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(img_Info.width, 256);
  EXPECT_EQ(img_Info.height, 256);
}

}  // namespace
