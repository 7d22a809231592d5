// Stand-ins until the pak model module arrives: the model header fields the object code
// reads and the part-animation lookup.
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

#include "graphics/terrain.h"
