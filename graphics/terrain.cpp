// The drawing layers of the level's terrain: the shade, the tile map and the tile set.
#include "graphics/terrain.h"

// The drawing layers and the tile set: set by level loading, forgotten with the level (terrain_ResetArt).
uint8_t* terrain_Shade = nullptr;
uint8_t* terrain_TileMap = nullptr;
_TERRAIN_TILES terrain_Tiles = {};

namespace {

bool is_full_picture(int32_t width, int32_t height, int32_t byte_size, int32_t expected_bytes) {
  return width == TERRAIN_CELLS && height == TERRAIN_CELLS && byte_size == expected_bytes;
}

}  // namespace

bool terrain_SetShadeMap(uint8_t* pixels, int32_t width, int32_t height, int32_t byte_size) {
  if (!pixels || !is_full_picture(width, height, byte_size, TERRAIN_HEIGHT_BYTES)) return false;
  terrain_Shade = pixels;
  return true;
}

bool terrain_SetTileMap(uint8_t* map, int32_t size) {
  if (!map || size != TERRAIN_TILE_MAP_BYTES) return false;
  for (int32_t i = 0; i < TERRAIN_BLOCK_ENTRIES; i++)
    if (map[i] >= terrain_Tiles.count) return false;
  for (int32_t i = TERRAIN_BLOCK_ENTRIES; i < TERRAIN_TILE_MAP_BYTES; i++)
    if ((map[i] & 0x0F) >= TERRAIN_ORIENTATIONS || (map[i] >> 4) >= TERRAIN_ORIENTATIONS) return false;
  terrain_TileMap = map;
  return true;
}

int32_t terrain_TileOf(int32_t index) { return terrain_TileMap[index]; }

int32_t terrain_OrientationOf(int32_t index) {
  uint8_t pair = terrain_TileMap[TERRAIN_BLOCK_ENTRIES + (index >> 1)];
  return (index & 1) ? pair >> 4 : pair & 0x0F;
}

void terrain_ResetArt() {
  terrain_Shade = terrain_TileMap = nullptr;
  terrain_Tiles = {};
}
