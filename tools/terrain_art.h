// The demo installation's terrain art, made procedurally from fixed seeds: per region the
// height, water and shade maps and the tile map; the tile set, the sky picture and ART.CFG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Regions of the demo installation (files numbered 1 to 9) and its times of day.
constexpr int32_t TARTW_REGIONS = 9;
constexpr int32_t TARTW_TIMES_OF_DAY = 5;

// The tiles of the tile set, in file order.
enum : uint8_t {
  TARTW_GRASS,
  TARTW_FIELD,
  TARTW_FOREST,
  TARTW_ROCK,
  TARTW_SAND,
  TARTW_WATER,
  TARTW_RUNWAY,
  TARTW_TILE_COUNT
};

// One region's layers as the game reads them.
struct TARTW_REGION {
  std::vector<uint8_t> heights;   // 512 x 512 corner heights, 64 ft a step
  std::vector<uint8_t> water;     // 512 rows of 64 bytes, set bits are land
  std::vector<uint8_t> shade;     // 512 x 512 light levels, 128 as the art is drawn
  std::vector<uint8_t> tile_map;  // 16384 tile numbers, then 8192 bytes of orientation nibbles
  int32_t airfield_column = 0;    // block of the runway's southern half; the northern half is
  int32_t airfield_row = 0;       // the block above it (row + 1)
  int32_t airfield_height = 0;    // height byte of the flattened airfield
};

// The tile set's contents.
struct TARTW_TILES {
  std::vector<uint8_t> texels;       // TARTW_TILE_COUNT tiles of 128 x 128 palette indices
  std::vector<uint8_t> rgb;          // 768 bytes: 256 x red, green, blue
  std::vector<uint8_t> far_colours;  // 32 per tile: z-side and x-side triangle of each tile cell
};

// Region 0 to 8 (files "depth01" to "depth09").
void tartw_MakeRegion(int32_t region, TARTW_REGION* out);
void tartw_MakeTiles(TARTW_TILES* out);
// The tile-set file: N, the entries, T, the texels, L, the blue-green-red-x palette, the far colours.
std::vector<uint8_t> tartw_TileSetFile(const TARTW_TILES& tiles);
// The 256 x 256 cloud picture "skymono.pcx".
std::vector<uint8_t> tartw_SkyPicture();
// "ART.CFG" with a section per region and time of day, CR LF line ends.
std::string tartw_ArtConfig();

// Writes every file of the terrain art into folder, loose beside the program: per region n
// (1-9) "depth%02d.pcx", "water%02d.bmp", "shadow%02d.pcx", "bmp%02d.bms" and the tile maps
// "AKDM%02d.REF" and "AKCTF%02d.REF"; then "skymono.pcx" and "ART.CFG". False with a
// message on standard error.
bool tartw_WriteTerrainArt(const std::string& folder);
// A 24-bit BMP overview of region's landscape: heights lit by the shade map, water in blue,
// the runway in white. False when the file cannot be written.
bool tartw_WritePreview(const std::string& path, int32_t region);
// The same overview as red, green, blue triples, size x size, north at the top.
std::vector<uint8_t> tartw_PreviewRgb(int32_t region, int32_t* size);
