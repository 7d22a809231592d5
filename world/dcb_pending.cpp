// Stand-ins until the pak model module and the terrain module arrive.
#include "world/dcb_pending.h"

#include <algorithm>

const uint8_t* terrain_Heights = nullptr;
DCB* terrain_BlockObjects[TERRAIN_BLOCKS];
DCB* terrain_FrameObjects[TERRAIN_BLOCKS];
uint32_t terrain_FrameObjectStamps[TERRAIN_BLOCKS];
uint32_t terrain_FrameStamp = 0;

DCB_ROUTINE pib_AnimationRoutineForType(int32_t) { return nullptr; }

namespace {

// Corner height of cell (c, r) in units of 16 ft (byte x 4), wrapping.
int32_t corner(int32_t c, int32_t r) {
  if (!terrain_Heights) return 0;
  return terrain_Heights[(r & 511) * 512 + (c & 511)] * 4;
}

}  // namespace

int32_t terrain_Height(const _FIX_VECTOR* p) {
  uint32_t x = static_cast<uint32_t>(p->x), z = static_cast<uint32_t>(p->z);
  int32_t c = (x >> 23) & 511, r = (z >> 23) & 511;
  int32_t fx = (x >> 16) & 127, fz = (z >> 16) & 127;
  int32_t h;
  if (fx <= fz) {
    h = corner(c, r) + (((corner(c, r + 1) - corner(c, r)) * fz) >> 7) +
        (((corner(c + 1, r + 1) - corner(c, r + 1)) * fx) >> 7);
  } else {
    int32_t gx = 128 - fx, gz = 128 - fz;
    h = corner(c + 1, r + 1) + (((corner(c + 1, r) - corner(c + 1, r + 1)) * gz) >> 7) +
        (((corner(c, r) - corner(c + 1, r)) * gx) >> 7);
  }
  return h < 0 ? 0 : h << 16;
}

int32_t terrain_MaxCornerHeight(const _FIX_VECTOR* p) {
  uint32_t x = static_cast<uint32_t>(p->x), z = static_cast<uint32_t>(p->z);
  int32_t c = (x >> 23) & 511, r = (z >> 23) & 511;
  return std::max({corner(c, r), corner(c + 1, r), corner(c + 1, r + 1), corner(c, r + 1)}) << 16;
}

#include "world/dcb.h"

// Drawing comes with the object renderer.
void dcb_Draw(DCB*) {}
