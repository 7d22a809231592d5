// The drawing layers of a level's terrain (shade, tile map, tile set) and the face test; the heights and water
// are in shell/terrain_height.h, the block tables in world/terrain_blocks.h.
#pragma once
#include <cstdint>

#include "graphics/hw3d_descriptor.h"
#include "shell/fix.h"
#include "shell/terrain_height.h"

struct _TRI_FACE;

// Bytes of the tile map as level loading delivers it.
constexpr int32_t TERRAIN_TILE_MAP_BYTES = TERRAIN_BLOCK_ENTRIES + TERRAIN_BLOCK_ENTRIES / 2;
// Tiles of the tile set: 128 x 128 texels, 64 x 64 when the art is reduced.
constexpr int32_t TERRAIN_TILE_SIZE = 128;
constexpr int32_t TERRAIN_TILE_TEXELS = TERRAIN_TILE_SIZE * TERRAIN_TILE_SIZE;
constexpr int32_t TERRAIN_PALETTE_BYTES = 1024;
constexpr int32_t TERRAIN_FAR_COLOURS = 32;  // per tile: two per tile cell
constexpr int32_t TERRAIN_ORIENTATIONS = 8;
// Flag word of every tile texture record.
constexpr uint32_t TERRAIN_TILE_FLAGS = 0x40000;
// Near distance of the terrain's face test (16 ft).
constexpr int32_t TERRAIN_NEAR = 0x10000;

// Results of the face test.
enum : int32_t { TERRAIN_FACE_FRONT = 1, TERRAIN_FACE_BACK = 2, TERRAIN_FACE_HIDDEN = 4 };

// The drawing layers of the current level, row = z index, column = x index; null until loaded.
extern uint8_t* terrain_Shade;    // 512 x 512 corner light levels
extern uint8_t* terrain_TileMap;  // 16384 tile numbers, then 8192 bytes of orientation nibbles

// The tile set as parsed from its "DEPTH TILES" block; every pointer lies inside block.
struct _TERRAIN_TILES {
  uint8_t* block;           // the loaded file (moved when the art is halved)
  uint32_t size;            // bytes of the tile set in the block
  uint32_t count;           // N
  uint8_t* entries;         // N little-endian words: texel offset (low 24 bits), flags
  uint32_t texel_bytes;     // T
  uint8_t* texels;          // N tiles of S x S palette indices
  uint32_t palette_bytes;   // L
  uint8_t* palette;         // 256 x blue, green, red, spare
  uint8_t* far_colours;     // N x 32 palette indices
  int32_t detail;           // 7, or 6 for halved tiles: S = 1 << detail
  _HW3D_TEXTURE* textures;  // N records, "Depth material structs"
};
extern _TERRAIN_TILES terrain_Tiles;

// Layers handed over by level loading, checked first: the shade picture must be 512 x 512 at 8 bits, the tile
// map 24576 bytes with tile numbers below the tile set's count and orientations 0-7 (so the tile set is parsed
// first). False refuses the layer and changes nothing.
bool terrain_SetShadeMap(uint8_t* pixels, int32_t width, int32_t height, int32_t byte_size);
bool terrain_SetTileMap(uint8_t* map, int32_t size);
// The tile number and orientation of a block of the tile map.
int32_t terrain_TileOf(int32_t index);
int32_t terrain_OrientationOf(int32_t index);
// Forgets the shade, the tile map and the tile set (their memory goes with the level's).
void terrain_ResetArt();

// Parses the loaded tile set (size bytes) and builds its texture records, halving the
// tiles when the program's reduce-terrain-art test says so. 0, or -1 when the counts and
// sizes do not fit the block (terrain_Tiles is then left as it was).
int32_t terrain_ParseTileFile(uint8_t* file, uint32_t size);
// The same with the reduce decision given.
int32_t terrain_ParseTileFileReduced(uint8_t* file, uint32_t size, bool reduce);
// Word of tile entry i (texel offset in the low 24 bits, flags in the top 8).
uint32_t terrain_TileEntry(uint32_t i);
// Builds the N tile texture records in one cleared "Depth material structs" block; 0 or -1.
int32_t terrain_BuildTileTextures();

// Face test of a transformed, projected face: 4 cannot be seen, 1 front (also degenerate),
// 2 back. The first form uses the current near distance, the terrain form 16 ft.
int32_t terrain_ClassifyTriangle(const _TRI_FACE* face);
int32_t terrain_ClassifyTerrainTriangle(const _TRI_FACE* face);
