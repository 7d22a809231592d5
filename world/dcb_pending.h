// Stand-ins until the pak model module and the terrain module arrive: the model header fields
// the object code reads, the part-animation lookup, the terrain queries and the block tables.
#pragma once
#include <cstdint>

#include "shell/fix.h"

struct DCB;
using DCB_ROUTINE = void (*)(DCB* object);

// A loaded pak model: the header fields the world objects read (sizes already halved).
struct _PAK_HEADER {
  void* part_info;
  void* palette;
  char name[36];
  int32_t lod_count;
  uint32_t size;
  uint32_t base_height;
  uint32_t reserved;
  uint32_t data_end;
  uint32_t pictures_end;
  uint16_t animation_type;
  uint16_t spare;
};

// The part-animation routine of a model's animation type, or null (types 6, 7 and unknown).
DCB_ROUTINE pib_AnimationRoutineForType(int32_t type);

// Terrain layers: the 512 x 512 height bytes of the level, or null (flat ground at 0).
extern const uint8_t* terrain_Heights;
int32_t terrain_Height(const _FIX_VECTOR* position);
int32_t terrain_MaxCornerHeight(const _FIX_VECTOR* position);

// The 128 x 128 block tables shared with the terrain renderer, indexed row x 128 + column.
constexpr int32_t TERRAIN_BLOCKS = 128 * 128;
extern DCB* terrain_BlockObjects[TERRAIN_BLOCKS];
extern DCB* terrain_FrameObjects[TERRAIN_BLOCKS];
extern uint32_t terrain_FrameObjectStamps[TERRAIN_BLOCKS];
// Incremented at the start of every terrain frame.
extern uint32_t terrain_FrameStamp;
