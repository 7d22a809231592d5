// The 2-D polygon clippers of the hardware cloud layer: clip vertices of six floats cut
// against one bound of the clip window at a time.
#pragma once
#include <cstdint>

constexpr int32_t CLIP_FIELDS = 6;
// Screen x and y (1/128 pixel), depth, u, v and one further attribute.
struct _CLIP_VERTEX {
  float f[CLIP_FIELDS];
};
// A clip buffer: a polygon of n vertices comes out of one pass with at most 2n.
constexpr int32_t CLIP_BUFFER = 8;

// The edge from previous to current against a bound (vertices on the bound are inside):
// 0 both inside, -1 both outside, 1 entering, 2 leaving; for 1 and 2 the cut is written to out
// (the bound on the clipped axis, every other field interpolated).
int32_t clip_EdgeMinX(const _CLIP_VERTEX* previous, const _CLIP_VERTEX* current, _CLIP_VERTEX* out, float bound);
int32_t clip_EdgeMaxX(const _CLIP_VERTEX* previous, const _CLIP_VERTEX* current, _CLIP_VERTEX* out, float bound);
int32_t clip_EdgeMinY(const _CLIP_VERTEX* previous, const _CLIP_VERTEX* current, _CLIP_VERTEX* out, float bound);
int32_t clip_EdgeMaxY(const _CLIP_VERTEX* previous, const _CLIP_VERTEX* current, _CLIP_VERTEX* out, float bound);

// Keeps x >= bound, x <= bound, y >= bound, y <= bound; answers the new vertex count.
int32_t clip_PolyMinX(int32_t count, const _CLIP_VERTEX* in, _CLIP_VERTEX* out, float bound);
int32_t clip_PolyMaxX(int32_t count, const _CLIP_VERTEX* in, _CLIP_VERTEX* out, float bound);
int32_t clip_PolyMinY(int32_t count, const _CLIP_VERTEX* in, _CLIP_VERTEX* out, float bound);
int32_t clip_PolyMaxY(int32_t count, const _CLIP_VERTEX* in, _CLIP_VERTEX* out, float bound);
