// The terrain renderer's visible blocks: the frame's boxes and rotated vectors, the fans of
// rays over the block grid and the box test of a block.
#include "world/terrain_blocks.h"

#include <algorithm>

#include "flight/view/terrain_render.h"
#include "graphics/rast.h"
#include "graphics/terrain.h"
#include "graphics/viewcam.h"

// Rebuilt by terrain_BeginFrame and the rays of every frame.
_TERRAIN_FRAME terrain_Frame;

namespace {

_FIX_VECTOR rotated(int32_t x, int32_t y, int32_t z) {
  _FIX_VECTOR in = {x, y, z}, out;
  fix_RotateYawPitchRollC(&out, &in);
  return out;
}

_FIX_VECTOR add(const _FIX_VECTOR& a, const _FIX_VECTOR& b) {
  return {fix_WrapAdd(a.x, b.x), fix_WrapAdd(a.y, b.y), fix_WrapAdd(a.z, b.z)};
}

// Outcode of a view-space point against the fixed 90-degree pyramid (depth in z).
uint32_t outcode(const _FIX_VECTOR& p) {
  const int32_t depth = p.z, minus = fix_WrapNeg(p.z);
  uint32_t code = 0;
  if (depth < 0x1000) code |= 0x200;
  if (p.x <= minus) code |= 8;
  if (p.x >= depth) code |= 4;
  if (p.y <= minus) code |= 2;
  if (p.y >= depth) code |= 1;
  return code;
}

// AND of the outcodes of the box on base spanned by the two edges and the height.
uint32_t box_outcodes(const _FIX_VECTOR& base, const _FIX_VECTOR& height) {
  const _TERRAIN_FRAME& f = terrain_Frame;
  uint32_t all = ~0u;
  for (int32_t i = 0; i < 8 && all; ++i) {
    _FIX_VECTOR p = base;
    if (i & 1) p = add(p, f.edge_x);
    if (i & 2) p = add(p, f.edge_z);
    if (i & 4) p = add(p, height);
    all &= outcode(p);
  }
  return all;
}

}  // namespace

void terrain_BeginFrame() {
  _TERRAIN_FRAME& f = terrain_Frame;
  f.count = 0;
  terrain_NextFrameStamp();
  if (terrain_Hooks.grid_objects) terrain_Hooks.grid_objects();
  f.mode = RAST_TEXTURED | (terrain_Hooks.blur && terrain_Hooks.blur() ? 0u : RAST_JITTER);
  f.camera_x = static_cast<int32_t>(static_cast<uint32_t>(view_CameraPosition.x) >> 16);
  f.camera_z = static_cast<int32_t>(static_cast<uint32_t>(view_CameraPosition.z) >> 16);
  const int64_t altitude = view_CameraPosition.y;
  const int64_t bottom = std::max<int64_t>(altitude - TERRAIN_BOX_REACH, 0);
  f.bottom = static_cast<int32_t>(bottom);
  f.has_ground_box = bottom < TERRAIN_GROUND_TOP;
  const auto tall = static_cast<int32_t>(altitude + TERRAIN_BOX_REACH - bottom);
  const auto ground = static_cast<int32_t>(f.has_ground_box ? TERRAIN_GROUND_TOP - bottom : 0);
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  f.edge_x = rotated(0x2000000, 0, 0);
  f.edge_z = rotated(0, 0, 0x2000000);
  f.tall = rotated(0, tall, 0);
  f.ground = rotated(0, ground, 0);
  f.step_x = rotated(0x800000, 0, 0);
  f.step_up = rotated(0, 0x10000, 0);
  f.step_z = rotated(0, 0, 0x800000);
  f.origin_column = f.camera_x >> 9;
  f.origin_row = f.camera_z >> 9;
  f.origin =
      rotated(fix_WrapSub(static_cast<int32_t>(static_cast<uint32_t>(f.origin_column) << 25), view_CameraPosition.x),
              fix_WrapNeg(view_CameraPosition.y),
              fix_WrapSub(static_cast<int32_t>(static_cast<uint32_t>(f.origin_row) << 25), view_CameraPosition.z));
}

void terrain_CastRays() {
  const _TERRAIN_FRAME& f = terrain_Frame;
  const int32_t i = (view_CameraAngles.yaw >> 16) & 0x1FF;
  const int64_t s = _SINE_TABLE[i], c = _SINE_TABLE[i + 128];
  int32_t fx = static_cast<int32_t>((s * 256) >> 16), fz = static_cast<int32_t>((c * 256) >> 16);
  const int32_t rx = static_cast<int32_t>((c * 256) >> 16), rz = static_cast<int32_t>((-s * 256) >> 16);
  for (int32_t half = 0; half < 2; ++half) {
    int32_t x = f.camera_x, z = f.camera_z;
    for (int32_t n = 0; n < TERRAIN_RAY_STEPS; ++n) {
      terrain_CollectBlocks(x, z, rx, rz);
      terrain_CollectBlocks(x, z, -rx, -rz);
      x += fx;
      z += fz;
    }
    fx = -fx;
    fz = -fz;
  }
}

void terrain_CollectBlocks(int32_t x, int32_t z, int32_t step_x, int32_t step_z) {
  _TERRAIN_FRAME& f = terrain_Frame;
  if (f.count >= TERRAIN_MAX_BLOCKS) return;
  int32_t added = 0, allowance = 2;
  // A ray along a row whose blocks are all visible but far (stamped, never collected) would go
  // round the world for ever: it ends once it has gone the world's width in half-block steps.
  for (int32_t steps = 0; steps < 2 * TERRAIN_BLOCKS; ++steps) {
    const int32_t column = static_cast<int32_t>((static_cast<uint32_t>(x) >> 9) & 127);
    const int32_t row = static_cast<int32_t>((static_cast<uint32_t>(z) >> 9) & 127);
    const int32_t index = row * TERRAIN_BLOCKS + column;
    // A block handled by an earlier ray costs this one nothing.
    if (!terrain_BlockVisible(index)) {
      uint8_t ground = 0;
      if (!terrain_TestBlock(column, row, &ground)) {
        // Not stamped: the other rays test it again.
        if (--allowance == 0) return;
      } else {
        const int32_t corner_x =
            fix_WrapSub(static_cast<int32_t>(static_cast<uint32_t>(column) << 25), view_CameraPosition.x);
        const int32_t corner_z =
            fix_WrapSub(static_cast<int32_t>(static_cast<uint32_t>(row) << 25), view_CameraPosition.z);
        _FIX_VECTOR centre = {fix_WrapAdd(corner_x, 0x1000000), 0, fix_WrapAdd(corner_z, 0x1000000)};
        const int32_t key = fix_VecLengthFast(&centre) >> 14;
        // Far blocks are collected only on every fourth column and row, and draw nothing.
        if (key <= TERRAIN_FAR_KEY || ((column & 3) == 0 && (row & 3) == 0)) {
          f.blocks[f.count++] = {corner_x, corner_z, column, row, index, ground, key, 0, 0};
          ++added;
        }
        terrain_MarkBlockVisible(index);
      }
    }
    x += step_x;
    z += step_z;
    if (f.count >= TERRAIN_MAX_BLOCKS || added >= TERRAIN_RAY_BLOCKS) return;
  }
}

bool terrain_TestBlock(int32_t column, int32_t row, uint8_t* ground) {
  const _TERRAIN_FRAME& f = terrain_Frame;
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  const _FIX_VECTOR base =
      rotated(fix_WrapSub(static_cast<int32_t>(static_cast<uint32_t>(column) << 25), view_CameraPosition.x),
              fix_WrapSub(f.bottom, view_CameraPosition.y),
              fix_WrapSub(static_cast<int32_t>(static_cast<uint32_t>(row) << 25), view_CameraPosition.z));
  if (box_outcodes(base, f.tall) != 0) return false;
  *ground = f.has_ground_box && box_outcodes(base, f.ground) == 0 ? 1 : 0;
  return true;
}
