// Test support of the terrain renderer: a level's layers and tile set from the content builder's
// terrain art, a 640 x 480 x 16 target filled with a marker colour, and the camera placement.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "flight/model/level_load.h"
#include "flight/view/terrain_render.h"
#include "graphics/dlist.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/sky.h"
#include "graphics/terrain.h"
#include "graphics/viewcam.h"
#include "shell/app_hooks.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/terrain_art.h"
#include "world/dcb.h"
#include "world/terrain_blocks.h"

// 1/4096 ft units of one foot, and degrees as binary angles.
constexpr int32_t kFoot = 4096;
constexpr int32_t degrees(double d) { return static_cast<int32_t>(d * 0x2000000 / 360.0) & FIX_ANGLE_MASK; }

class TerrainTest : public ::testing::Test {
 public:
  static constexpr uint16_t kMarker = 0xF81F;  // a magenta that no tile colour gives
  static constexpr int32_t kWidth = 640, kHeight = 480;

 protected:
  static void SetUpTestSuite() {
    testkit_InitPools();
    tiles_ = new TARTW_TILES;
    tartw_MakeTiles(tiles_);
  }
  static void TearDownTestSuite() {
    delete tiles_;
    tiles_ = nullptr;
  }

  void SetUp() override {
    pal_PalrefList = _PALREF_LIST{};
    app_State.pool_main_size = 0;
    ASSERT_EQ(mem_InitMainPool(), 0);
    terrain_Reset();
    gfx_SetPixelFormat(0xF800, 0x7E0, 0x1F);
    heights_.assign(TERRAIN_HEIGHT_BYTES, 0);
    water_.assign(TERRAIN_WATER_BYTES, 0xFF);
    shade_.assign(TERRAIN_HEIGHT_BYTES, 128);
    map_.assign(TERRAIN_TILE_MAP_BYTES, 0);
    tile_file_ = tartw_TileSetFile(*tiles_);
    ASSERT_EQ(terrain_ParseTileFileReduced(tile_file_.data(), static_cast<uint32_t>(tile_file_.size()), false), 0);
    ASSERT_EQ(terrain_AllocBlockTables(), 0);
    InstallLayers();
    level_TerrainPalette = pal_PalrefFromBgra(terrain_Tiles.palette);
    ASSERT_NE(level_TerrainPalette, nullptr);
    pal_TintPalref(level_TerrainPalette, 128, 128, 128, 128, 128);
    level_DefaultPalette = level_TerrainPalette;
    level_Colours.haze_distance = 0x8000000;
    level_Colours.haze_shift = 6;
    level_Art.cool_haze = 0;
    sky_AboveCloud = 0;
    sky_FogWord = 0;
    hw3d_Active = 0;
    terrain_Hooks = _TERRAIN_HOOKS{};
    app_Hooks.pump_frame = nullptr;
    pixels_.assign(kWidth * kHeight, kMarker);
    draw_InitView(&view_, pixels_.data(), kWidth, kHeight, 2);
    draw_SetCurrentView(&view_);
    rast_SelectFamily(RAST_FAMILY_16);
    tri_NearPlane = view_NearPlane = 0x1000;
  }
  void TearDown() override {
    terrain_Reset();
    level_TerrainPalette = level_DefaultPalette = nullptr;
    terrain_Hooks = _TERRAIN_HOOKS{};
  }

  // Hands the fixture's layers to the terrain after a test changed them.
  void InstallLayers() {
    ASSERT_TRUE(terrain_SetHeightMap(heights_.data(), TERRAIN_CELLS, TERRAIN_CELLS, TERRAIN_HEIGHT_BYTES));
    ASSERT_TRUE(terrain_SetWaterMap(water_.data(), TERRAIN_CELLS, TERRAIN_CELLS, TERRAIN_WATER_BYTES));
    ASSERT_TRUE(terrain_SetShadeMap(shade_.data(), TERRAIN_CELLS, TERRAIN_CELLS, TERRAIN_HEIGHT_BYTES));
    ASSERT_TRUE(terrain_SetTileMap(map_.data(), TERRAIN_TILE_MAP_BYTES));
  }
  // The layers of a region of the demo installation.
  void UseRegion(int32_t region, TARTW_REGION* out) {
    tartw_MakeRegion(region, out);
    heights_ = out->heights;
    water_ = out->water;
    shade_ = out->shade;
    map_ = out->tile_map;
    InstallLayers();
  }

  // Places the camera (x, z in feet, altitude in feet) with yaw and pitch in degrees.
  static void Camera(double x, double altitude, double z, double yaw, double pitch) {
    view_CameraPosition = {static_cast<int32_t>(static_cast<int64_t>(x * kFoot)),
                           static_cast<int32_t>(altitude * kFoot),
                           static_cast<int32_t>(static_cast<int64_t>(z * kFoot))};
    view_CameraAngles = {degrees(yaw), degrees(pitch), 0};
    view_RebuildCameraMatrix();
  }
  // The ground height in feet under a point given in feet.
  static double GroundFeet(double x, double z) {
    _FIX_VECTOR p = {static_cast<int32_t>(static_cast<int64_t>(x * kFoot)), 0,
                     static_cast<int32_t>(static_cast<int64_t>(z * kFoot))};
    return terrain_Height(&p) / double(kFoot);
  }

  int32_t MarkersIn(int32_t y0, int32_t y1) const {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < kWidth; ++x) n += pixels_[y * kWidth + x] == kMarker;
    return n;
  }

  // Every frame ends with the slots free and the list empty.
  static void ExpectFrameConsumed() {
    for (const _TERRAIN_SLOT& s : terrain_Slots) EXPECT_EQ(s.block, nullptr);
    EXPECT_EQ(dlist_TerrainItems.count, 0);
  }

  static TARTW_TILES* tiles_;
  std::vector<uint8_t> heights_, water_, shade_, map_, tile_file_;
  std::vector<uint16_t> pixels_;
  _SCREEN_VIEW view_{};
};
inline TARTW_TILES* TerrainTest::tiles_ = nullptr;
