// Level clean-up: the terrain's per-block object tables emptied when the client's flight ends.
#include <cstring>

#include "world/level.h"
#include "world/terrain_blocks.h"

void level_ClearTerrainTables() {
  if (terrain_BlockObjects) std::memset(terrain_BlockObjects, 0, TERRAIN_BLOCK_ENTRIES * sizeof(DCB*));
  if (terrain_FrameObjects) std::memset(terrain_FrameObjects, 0, TERRAIN_BLOCK_ENTRIES * sizeof(DCB*));
  if (terrain_FrameObjectStamps) std::memset(terrain_FrameObjectStamps, 0, TERRAIN_BLOCK_ENTRIES * sizeof(uint32_t));
}
