// The terrain pass alone on the demo's first region, software into 640 x 480 x 16: frames per
// second, with the blocks, faces and passes of one frame as counters.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "flight/model/level_load.h"
#include "flight/view/terrain_render.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/sky.h"
#include "graphics/terrain.h"
#include "graphics/viewcam.h"
#include "shell/app_hooks.h"
#include "shell/app_state.h"
#include "shell/mem.h"
#include "tools/terrain_art.h"
#include "world/terrain_blocks.h"

namespace {

// Times the software terrain pass from a fixed camera. The first benchmark to run builds a shared
// level with its tiles, maps, palette and a pixel buffer that becomes the current view. Each
// benchmark places the camera by the airfield's cell and its own angles, renders once per
// iteration into that buffer, then publishes the renderer's statistics. The two constants are
// world units per foot and feet per block.
constexpr double kFoot = 4096, kBlockFeet = 8192;

// The level of the benchmark, made once: region 1's layers and the demo tile set.
struct Level {
  TARTW_REGION region;
  TARTW_TILES tiles;
  std::vector<uint8_t> tile_file;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480);
  _SCREEN_VIEW view{};
  bool ready = false;
  Level() {
    app_State.pool_main_size = 0;
    // A step that fails returns at once and leaves ready false, which terrain() tests before it
    // draws.
    if (mem_InitMainPool() != 0) return;
    gfx_SetPixelFormat(0xF800, 0x7E0, 0x1F);
    tartw_MakeRegion(0, &region);
    tartw_MakeTiles(&tiles);
    tile_file = tartw_TileSetFile(tiles);
    if (terrain_ParseTileFileReduced(tile_file.data(), static_cast<uint32_t>(tile_file.size()), false) != 0) return;
    if (terrain_AllocBlockTables() != 0) return;
    const int32_t n = TERRAIN_CELLS;
    if (!terrain_SetHeightMap(region.heights.data(), n, n, TERRAIN_HEIGHT_BYTES) ||
        !terrain_SetWaterMap(region.water.data(), n, n, TERRAIN_WATER_BYTES) ||
        !terrain_SetShadeMap(region.shade.data(), n, n, TERRAIN_HEIGHT_BYTES) ||
        !terrain_SetTileMap(region.tile_map.data(), TERRAIN_TILE_MAP_BYTES))
      return;
    // One palette object serves under both names, so the tint below reaches both. It is made from
    // terrain_Tiles, so the tile file has to be parsed first.
    level_TerrainPalette = level_DefaultPalette = pal_PalrefFromBgra(terrain_Tiles.palette);
    if (!level_TerrainPalette) return;
    pal_TintPalref(level_TerrainPalette, 128, 128, 128, 128, 128);
    level_Colours.haze_distance = 0x8000000;
    level_Colours.haze_shift = 6;
    draw_InitView(&view, pixels.data(), 640, 480, 2);
    draw_SetCurrentView(&view);
    rast_SelectFamily(RAST_FAMILY_16);
    ready = true;
  }
};

Level& level() {
  // Built on first use and kept until the process ends, so the buffers handed out by pointer
  // outlive each run.
  static Level l;
  return l;
}

// Over the airfield at 1,000 ft, looking pitch degrees down and along yaw.
void terrain(benchmark::State& state, double pitch, double yaw) {
  Level& l = level();
  if (!l.ready) {
    state.SkipWithError("the demo level could not be made");
    return;
  }
  hw3d_Active = 0;
  sky_AboveCloud = 0;
  const double x = (l.region.airfield_column + 0.5) * kBlockFeet, z = l.region.airfield_row * kBlockFeet + 1500;
  // A block is 8192 x 4096 = 0x2000000 units, so column 64 is already past int32_t. Going through
  // int64_t lets the position wrap, where a direct conversion from double would be undefined.
  view_CameraPosition = {static_cast<int32_t>(static_cast<int64_t>(x * kFoot)),
                         static_cast<int32_t>((l.region.airfield_height * 64 + 1000) * kFoot),
                         static_cast<int32_t>(static_cast<int64_t>(z * kFoot))};
  // A full turn is 0x2000000, so 45 degrees gives 0x400000; the mask folds negative angles into
  // one turn.
  view_CameraAngles = {static_cast<int32_t>(yaw * 0x2000000 / 360) & FIX_ANGLE_MASK,
                       static_cast<int32_t>(pitch * 0x2000000 / 360) & FIX_ANGLE_MASK, 0};
  view_RebuildCameraMatrix();
  for (auto _ : state) {
    terrain_Render();
    benchmark::DoNotOptimize(l.pixels.data());
  }
  state.counters["blocks"] = terrain_Stats.blocks_collected;
  state.counters["faces"] = terrain_Stats.faces_drawn;
  state.counters["passes"] = terrain_Stats.passes;
  // kIsRate divides the iteration count by the measured time.
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(terrain, airfield_down30, -30, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(terrain, airfield_horizon, 0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(terrain, airfield_horizon_diagonal, 0, 45)->Unit(benchmark::kMicrosecond);

}  // namespace
