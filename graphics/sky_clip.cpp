// The four 2-D polygon clippers of the hardware cloud layer: one bound each, on clip vertices of
// six floats, every field interpolated along a cut edge.
#include "graphics/sky_clip.h"

namespace {

// Field 0 is screen x, field 1 screen y; t runs from the previous to the current vertex.
void interpolate(const _CLIP_VERTEX* previous, const _CLIP_VERTEX* current, float t, _CLIP_VERTEX* out) {
  for (int32_t i = 0; i < CLIP_FIELDS; ++i) out->f[i] = previous->f[i] + (current->f[i] - previous->f[i]) * t;
}

// 0 both inside, -1 both outside, 1 entering, 2 leaving; the cut written for 1 and 2.
template <int32_t Axis, bool KeepAbove>
int32_t clip_edge(const _CLIP_VERTEX* previous, const _CLIP_VERTEX* current, _CLIP_VERTEX* out, float bound) {
  float a = previous->f[Axis], b = current->f[Axis];
  bool in_a = KeepAbove ? a >= bound : a <= bound;
  bool in_b = KeepAbove ? b >= bound : b <= bound;
  if (in_a && in_b) return 0;
  if (!in_a && !in_b) return -1;
  interpolate(previous, current, (bound - a) / (b - a), out);
  out->f[Axis] = bound;
  return in_b ? 1 : 2;
}

using EDGE = int32_t (*)(const _CLIP_VERTEX*, const _CLIP_VERTEX*, _CLIP_VERTEX*, float);

// Walks the edges (last, first), (first, second), ...; at most twice the vertices come out.
int32_t clip_poly(EDGE edge, int32_t count, const _CLIP_VERTEX* in, _CLIP_VERTEX* out, float bound) {
  if (count <= 0) return 0;
  int32_t n = 0;
  const _CLIP_VERTEX* previous = &in[count - 1];
  for (int32_t i = 0; i < count; ++i) {
    const _CLIP_VERTEX* current = &in[i];
    switch (edge(previous, current, &out[n], bound)) {
      case 0: out[n++] = *current; break;
      case 1:
        ++n;
        out[n++] = *current;
        break;
      case 2: ++n; break;
      default: break;
    }
    previous = current;
  }
  return n;
}

}  // namespace

int32_t clip_EdgeMinX(const _CLIP_VERTEX* previous, const _CLIP_VERTEX* current, _CLIP_VERTEX* out, float bound) {
  return clip_edge<0, true>(previous, current, out, bound);
}
int32_t clip_EdgeMaxX(const _CLIP_VERTEX* previous, const _CLIP_VERTEX* current, _CLIP_VERTEX* out, float bound) {
  return clip_edge<0, false>(previous, current, out, bound);
}
int32_t clip_EdgeMinY(const _CLIP_VERTEX* previous, const _CLIP_VERTEX* current, _CLIP_VERTEX* out, float bound) {
  return clip_edge<1, true>(previous, current, out, bound);
}
int32_t clip_EdgeMaxY(const _CLIP_VERTEX* previous, const _CLIP_VERTEX* current, _CLIP_VERTEX* out, float bound) {
  return clip_edge<1, false>(previous, current, out, bound);
}

int32_t clip_PolyMinX(int32_t count, const _CLIP_VERTEX* in, _CLIP_VERTEX* out, float bound) {
  return clip_poly(clip_EdgeMinX, count, in, out, bound);
}
int32_t clip_PolyMaxX(int32_t count, const _CLIP_VERTEX* in, _CLIP_VERTEX* out, float bound) {
  return clip_poly(clip_EdgeMaxX, count, in, out, bound);
}
int32_t clip_PolyMinY(int32_t count, const _CLIP_VERTEX* in, _CLIP_VERTEX* out, float bound) {
  return clip_poly(clip_EdgeMinY, count, in, out, bound);
}
int32_t clip_PolyMaxY(int32_t count, const _CLIP_VERTEX* in, _CLIP_VERTEX* out, float bound) {
  return clip_poly(clip_EdgeMaxY, count, in, out, bound);
}
