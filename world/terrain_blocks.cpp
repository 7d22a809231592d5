// The level's four block tables and their frame stamp, and the reset of every terrain layer.
#include "world/terrain_blocks.h"

#include <cstring>
#include <initializer_list>

#include "graphics/terrain.h"
#include "shell/mem.h"

// The block tables: allocated by level loading, forgotten with the level (terrain_Reset).
DCB** terrain_FrameObjects = nullptr;
uint32_t* terrain_BlockStamps = nullptr;
DCB** terrain_BlockObjects = nullptr;
uint32_t* terrain_FrameObjectStamps = nullptr;
// Counts frames for the whole run; never cleared, so stale entries never look current.
uint32_t terrain_FrameStamp = 0;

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
  terrain_ResetHeights();
  terrain_ResetArt();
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
