// The level's height and water layers and the point queries on them, which the flight, the world's objects and
// the server's ground tests share.
#pragma once
#include <cstdint>

#include "shell/fix.h"

// The grid: 512 x 512 cells of 2^23 units, 128 x 128 blocks of 4 x 4 cells.
constexpr int32_t TERRAIN_CELLS = 512;
constexpr int32_t TERRAIN_BLOCKS = 128;
constexpr int32_t TERRAIN_BLOCK_ENTRIES = TERRAIN_BLOCKS * TERRAIN_BLOCKS;
// Bytes of the layers as the pictures deliver them.
constexpr int32_t TERRAIN_HEIGHT_BYTES = TERRAIN_CELLS * TERRAIN_CELLS;
constexpr int32_t TERRAIN_WATER_ROW_BYTES = TERRAIN_CELLS / 8;
constexpr int32_t TERRAIN_WATER_BYTES = TERRAIN_CELLS * TERRAIN_WATER_ROW_BYTES;

// The layers of the current level, row = z index, column = x index; null until loaded.
extern uint8_t* terrain_Heights;  // 512 x 512 corner heights, 64 ft a step
extern uint8_t* terrain_Water;    // 512 rows of 64 bytes, most significant bit first; set = land

// Point queries on a position (x, altitude, z; the altitude is ignored); heights in position units.
int32_t terrain_CellHeight(const _FIX_VECTOR* position);
int32_t terrain_MaxCornerHeight(const _FIX_VECTOR* position);
int32_t terrain_Height(const _FIX_VECTOR* position);
bool terrain_IsWater(const _FIX_VECTOR* position);

// Block table index (row x 128 + column) of the block under a position.
int32_t terrain_BlockIndex(const _FIX_VECTOR* position);

// Layers handed over by level loading, checked first: the height picture must be 512 x 512 at 8 bits, the water
// picture 512 x 512 at 1 bit (32768 bytes). False refuses the layer and changes nothing.
bool terrain_SetHeightMap(uint8_t* pixels, int32_t width, int32_t height, int32_t byte_size);
bool terrain_SetWaterMap(uint8_t* bits, int32_t width, int32_t height, int32_t byte_size);
// Forgets the two layers (their memory goes with the level's).
void terrain_ResetHeights();
