// Terrain layers and block tables of the level, and the point queries on them.
#include "graphics/terrain.h"

#include <cstring>
#include <initializer_list>

#include "shell/mem.h"

// Layers, tile set and block tables: set by level loading, forgotten with the level (terrain_Reset).
uint8_t* terrain_Heights = nullptr;
uint8_t* terrain_Water = nullptr;
uint8_t* terrain_Shade = nullptr;
uint8_t* terrain_TileMap = nullptr;
_TERRAIN_TILES terrain_Tiles = {};
DCB** terrain_FrameObjects = nullptr;
uint32_t* terrain_BlockStamps = nullptr;
DCB** terrain_BlockObjects = nullptr;
uint32_t* terrain_FrameObjectStamps = nullptr;
// Counts frames for the whole run; never cleared, so stale entries never look current.
uint32_t terrain_FrameStamp = 0;

namespace {

constexpr uint32_t kCellMask = TERRAIN_CELLS - 1;

struct Cell {
  uint32_t c, r;   // cell column and row
  int32_t fx, fz;  // 7-bit fractions within the cell
};

Cell cell_of(const _FIX_VECTOR* position) {
  uint32_t x = static_cast<uint32_t>(position->x), z = static_cast<uint32_t>(position->z);
  return {(x >> 23) & kCellMask, (z >> 23) & kCellMask, static_cast<int32_t>((x >> 16) & 127),
          static_cast<int32_t>((z >> 16) & 127)};
}

// Corner height in units of 16 ft (4 x the byte), with wrapping indices; flat ground at 0
// while no height map is loaded.
int32_t corner(uint32_t c, uint32_t r) {
  if (!terrain_Heights) return 0;
  return 4 * terrain_Heights[(r & kCellMask) * TERRAIN_CELLS + (c & kCellMask)];
}

}  // namespace

int32_t terrain_CellHeight(const _FIX_VECTOR* position) {
  Cell k = cell_of(position);
  return corner(k.c, k.r) << 16;
}

int32_t terrain_MaxCornerHeight(const _FIX_VECTOR* position) {
  Cell k = cell_of(position);
  int32_t h = corner(k.c, k.r);
  for (int32_t v : {corner(k.c + 1, k.r), corner(k.c + 1, k.r + 1), corner(k.c, k.r + 1)})
    if (v > h) h = v;
  return h << 16;
}

int32_t terrain_Height(const _FIX_VECTOR* position) {
  Cell k = cell_of(position);
  int32_t h;
  if (k.fx <= k.fz) {
    // The triangle on the z side of the diagonal from (c, r) to (c + 1, r + 1).
    int32_t h00 = corner(k.c, k.r), h01 = corner(k.c, k.r + 1), h11 = corner(k.c + 1, k.r + 1);
    h = h00 + (((h01 - h00) * k.fz) >> 7) + (((h11 - h01) * k.fx) >> 7);
  } else {
    int32_t gx = 128 - k.fx, gz = 128 - k.fz;
    int32_t h11 = corner(k.c + 1, k.r + 1), h10 = corner(k.c + 1, k.r), h00 = corner(k.c, k.r);
    h = h11 + (((h10 - h11) * gz) >> 7) + (((h00 - h10) * gx) >> 7);
  }
  return h < 0 ? 0 : h << 16;
}

bool terrain_IsWater(const _FIX_VECTOR* position) {
  // Like the flat ground without a height map: no water map, no water.
  if (!terrain_Water) return false;
  Cell k = cell_of(position);
  uint8_t byte = terrain_Water[k.r * TERRAIN_WATER_ROW_BYTES + ((k.c >> 3) & 63)];
  return (byte & (0x80 >> (k.c & 7))) == 0;
}

int32_t terrain_BlockIndex(const _FIX_VECTOR* position) {
  uint32_t x = static_cast<uint32_t>(position->x), z = static_cast<uint32_t>(position->z);
  return static_cast<int32_t>(((z >> 25) & 127) * TERRAIN_BLOCKS + ((x >> 25) & 127));
}

int32_t terrain_AllocBlockTables() {
  void* frame_objects = mem_Alloc(TERRAIN_BLOCK_ENTRIES * sizeof(DCB*), 4, 0, "Terrain frame objects");
  void* block_stamps = mem_Alloc(TERRAIN_BLOCK_ENTRIES * sizeof(uint32_t), 4, 0, "Terrain block stamps");
  void* block_objects = mem_Alloc(TERRAIN_BLOCK_ENTRIES * sizeof(DCB*), 4, 0, "Terrain block objects");
  void* frame_stamps = mem_Alloc(TERRAIN_BLOCK_ENTRIES * sizeof(uint32_t), 4, 0, "Terrain frame stamps");
  if (!frame_objects || !block_stamps || !block_objects || !frame_stamps) {
    for (void* p : {frame_objects, block_stamps, block_objects, frame_stamps})
      if (p) mem_Free(p);
    return -1;
  }
  std::memset(frame_objects, 0, TERRAIN_BLOCK_ENTRIES * sizeof(DCB*));
  std::memset(block_stamps, 0, TERRAIN_BLOCK_ENTRIES * sizeof(uint32_t));
  std::memset(block_objects, 0, TERRAIN_BLOCK_ENTRIES * sizeof(DCB*));
  std::memset(frame_stamps, 0, TERRAIN_BLOCK_ENTRIES * sizeof(uint32_t));
  terrain_FrameObjects = static_cast<DCB**>(frame_objects);
  terrain_BlockStamps = static_cast<uint32_t*>(block_stamps);
  terrain_BlockObjects = static_cast<DCB**>(block_objects);
  terrain_FrameObjectStamps = static_cast<uint32_t*>(frame_stamps);
  // A cleared stamp of 0 must not read as current in the first frame.
  if (terrain_FrameStamp == 0) terrain_FrameStamp = 1;
  return 0;
}

void terrain_Reset() {
  terrain_Heights = terrain_Water = terrain_Shade = terrain_TileMap = nullptr;
  terrain_Tiles = {};
  terrain_FrameObjects = terrain_BlockObjects = nullptr;
  terrain_BlockStamps = terrain_FrameObjectStamps = nullptr;
}

uint32_t terrain_NextFrameStamp() {
  if (++terrain_FrameStamp == 0) terrain_FrameStamp = 1;
  return terrain_FrameStamp;
}

DCB* terrain_FrameObjectsAt(int32_t index) {
  if (terrain_FrameObjectStamps[index] != terrain_FrameStamp) return nullptr;
  return terrain_FrameObjects[index];
}

DCB** terrain_StartFrameObjects(int32_t index) {
  if (terrain_FrameObjectStamps[index] != terrain_FrameStamp) {
    terrain_FrameObjects[index] = nullptr;
    terrain_FrameObjectStamps[index] = terrain_FrameStamp;
  }
  return &terrain_FrameObjects[index];
}

bool terrain_BlockVisible(int32_t index) { return terrain_BlockStamps[index] == terrain_FrameStamp; }

void terrain_MarkBlockVisible(int32_t index) { terrain_BlockStamps[index] = terrain_FrameStamp; }

namespace {

bool is_full_picture(int32_t width, int32_t height, int32_t byte_size, int32_t expected_bytes) {
  return width == TERRAIN_CELLS && height == TERRAIN_CELLS && byte_size == expected_bytes;
}

}  // namespace

bool terrain_SetHeightMap(uint8_t* pixels, int32_t width, int32_t height, int32_t byte_size) {
  if (!pixels || !is_full_picture(width, height, byte_size, TERRAIN_HEIGHT_BYTES)) return false;
  terrain_Heights = pixels;
  return true;
}

bool terrain_SetWaterMap(uint8_t* bits, int32_t width, int32_t height, int32_t byte_size) {
  if (!bits || !is_full_picture(width, height, byte_size, TERRAIN_WATER_BYTES)) return false;
  terrain_Water = bits;
  return true;
}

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
