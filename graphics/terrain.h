// Terrain layers of a level (heights, water, shade, tile map, tile set), the four block tables,
// the point queries and the face test.
#pragma once
#include <cstdint>

#include "graphics/hw3d_descriptor.h"
#include "shell/fix.h"

struct DCB;
struct _TRI_FACE;

// The grid: 512 x 512 cells of 2^23 units, 128 x 128 blocks of 4 x 4 cells.
constexpr int32_t TERRAIN_CELLS = 512;
constexpr int32_t TERRAIN_BLOCKS = 128;
constexpr int32_t TERRAIN_BLOCK_ENTRIES = TERRAIN_BLOCKS * TERRAIN_BLOCKS;
// Bytes of the layers as the pictures and the tile map deliver them.
constexpr int32_t TERRAIN_HEIGHT_BYTES = TERRAIN_CELLS * TERRAIN_CELLS;
constexpr int32_t TERRAIN_WATER_ROW_BYTES = TERRAIN_CELLS / 8;
constexpr int32_t TERRAIN_WATER_BYTES = TERRAIN_CELLS * TERRAIN_WATER_ROW_BYTES;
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

// The layers of the current level, row = z index, column = x index; null until loaded.
extern uint8_t* terrain_Heights;  // 512 x 512 corner heights, 64 ft a step
extern uint8_t* terrain_Water;    // 512 rows of 64 bytes, most significant bit first; set = land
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

// The four block tables (128 x 128, index row x 128 + column); null until allocated.
extern DCB** terrain_FrameObjects;           // moving objects of the frame, per block
extern uint32_t* terrain_BlockStamps;        // frame a ray last found the block visible
extern DCB** terrain_BlockObjects;           // static objects, per block
extern uint32_t* terrain_FrameObjectStamps;  // frame the block's moving-object list was started
// The frame stamp: an entry of a stamped table is current only while its stamp equals it.
extern uint32_t terrain_FrameStamp;

// Point queries on a position (x, altitude, z; the altitude is ignored); heights in position units.
int32_t terrain_CellHeight(const _FIX_VECTOR* position);
int32_t terrain_MaxCornerHeight(const _FIX_VECTOR* position);
int32_t terrain_Height(const _FIX_VECTOR* position);
bool terrain_IsWater(const _FIX_VECTOR* position);

// Block table index (row x 128 + column) of the block under a position.
int32_t terrain_BlockIndex(const _FIX_VECTOR* position);
// Allocates and clears the four block tables in the current pool; 0, or -1 without memory
// (nothing is changed then).
int32_t terrain_AllocBlockTables();
// Forgets the layers, the tile set and the block tables (their memory goes with the level's).
void terrain_Reset();
// Starts a new frame: the stamp moves on, so every stamped entry becomes stale.
uint32_t terrain_NextFrameStamp();
// The moving-object list of a block for the current frame (null when not started this frame).
DCB* terrain_FrameObjectsAt(int32_t index);
// Starts the block's moving-object list for this frame when it is stale; answers its head slot.
DCB** terrain_StartFrameObjects(int32_t index);
// True when a ray found the block visible in the current frame; marking stamps it.
bool terrain_BlockVisible(int32_t index);
void terrain_MarkBlockVisible(int32_t index);

// Layers handed over by level loading, checked first: a height or shade picture must be
// 512 x 512 at 8 bits, the water picture 512 x 512 at 1 bit (32768 bytes), the tile map
// 24576 bytes with tile numbers below the tile set's count and orientations 0-7 (so the tile
// set is parsed first). False refuses the layer and changes nothing.
bool terrain_SetHeightMap(uint8_t* pixels, int32_t width, int32_t height, int32_t byte_size);
bool terrain_SetWaterMap(uint8_t* bits, int32_t width, int32_t height, int32_t byte_size);
bool terrain_SetShadeMap(uint8_t* pixels, int32_t width, int32_t height, int32_t byte_size);
bool terrain_SetTileMap(uint8_t* map, int32_t size);
// The tile number and orientation of a block of the tile map.
int32_t terrain_TileOf(int32_t index);
int32_t terrain_OrientationOf(int32_t index);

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
