// The bilinear warp: drawing in unit-square coordinates (0 to 65536) onto a quadrilateral
// of the screen, with a clip window in unit-square units.
#include <cmath>

#include "graphics/draw.h"
#include "graphics/stroke.h"

namespace {

// The quad's terms (1/128 pixel) and the clip window; kept until the next draw_SetWarpQuad.
struct WarpState {
  float ox = 0, oy = 0, ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0;
  float in_scale = 1.0f / 65536.0f;
  float out_scale = 1.0f / 128.0f;
  float u0 = 0, v0 = 0, u1 = 65536, v1 = 65536;
};
WarpState g_warp;

// Moves end a onto the edge where its coordinate p reaches the value edge.
void cut(float& pa, float& qa, float pb, float qb, float edge) {
  qa += (qb - qa) * (edge - pa) / (pb - pa);
  pa = edge;
}

// Clips in the order u0, u1 (interpolating v), then v0, v1 (interpolating u).
bool clip_axis(float& p0, float& q0, float& p1, float& q1, float low, float high) {
  if ((p0 < low && p1 < low) || (p0 > high && p1 > high)) return false;
  if (p0 < low) cut(p0, q0, p1, q1, low);
  if (p1 < low) cut(p1, q1, p0, q0, low);
  if (p0 > high) cut(p0, q0, p1, q1, high);
  if (p1 > high) cut(p1, q1, p0, q0, high);
  return true;
}

}  // namespace

void draw_SetWarpQuad(_WARP_POINT p0, _WARP_POINT p1, _WARP_POINT p2, _WARP_POINT p3) {
  WarpState& w = g_warp;
  w.ox = static_cast<float>(p0.x), w.oy = static_cast<float>(p0.y);
  w.ax = static_cast<float>(p1.x - p0.x), w.ay = static_cast<float>(p1.y - p0.y);
  w.cx = static_cast<float>(p3.x - p0.x), w.cy = static_cast<float>(p3.y - p0.y);
  w.bx = static_cast<float>(p2.x - p3.x) - w.ax, w.by = static_cast<float>(p2.y - p3.y) - w.ay;
  draw_SetWarpClip(0, 0, 65536, 65536);
}

void draw_SetWarpClip(int32_t u0, int32_t v0, int32_t u1, int32_t v1) {
  g_warp.u0 = static_cast<float>(u0), g_warp.v0 = static_cast<float>(v0);
  g_warp.u1 = static_cast<float>(u1), g_warp.v1 = static_cast<float>(v1);
}

void draw_WarpPoint(float* x, float* y, float u, float v) {
  const WarpState& w = g_warp;
  float s = u * w.in_scale, t = v * w.in_scale;
  if (x) *x = (w.ox + s * w.ax + t * (w.cx + s * w.bx)) * w.out_scale;
  if (y) *y = (w.oy + s * w.ay + t * (w.cy + s * w.by)) * w.out_scale;
}

int32_t draw_ClipWarpedLine(float* u0, float* v0, float* u1, float* v1) {
  const WarpState& w = g_warp;
  if (!clip_axis(*u0, *v0, *u1, *v1, w.u0, w.u1)) return -1;
  if (!clip_axis(*v0, *u0, *v1, *u1, w.v0, w.v1)) return -1;
  return 0;
}

void draw_WarpedLine(int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t slot) {
  float a = static_cast<float>(u0), b = static_cast<float>(v0), c = static_cast<float>(u1), d = static_cast<float>(v1);
  if (draw_ClipWarpedLine(&a, &b, &c, &d) < 0) return;
  float x0, y0, x1, y1;
  draw_WarpPoint(&x0, &y0, a, b);
  draw_WarpPoint(&x1, &y1, c, d);
  draw_Line(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1), static_cast<int32_t>(y1),
            slot);
}

void draw_WarpedStyledLine(int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t colour, int32_t brush,
                           int32_t pattern, int32_t flags) {
  float a = static_cast<float>(u0), b = static_cast<float>(v0), c = static_cast<float>(u1), d = static_cast<float>(v1);
  if (draw_ClipWarpedLine(&a, &b, &c, &d) < 0) return;
  float x0, y0, x1, y1;
  draw_WarpPoint(&x0, &y0, a, b);
  draw_WarpPoint(&x1, &y1, c, d);
  gfx_DrawStyledLine(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                     static_cast<int32_t>(y1), colour, brush, pattern, flags);
}

void draw_WarpedCircle(int32_t u, int32_t v, int32_t radius, int32_t slot) {
  int32_t pu = 0, pv = 0;
  for (int32_t k = 0; k <= 64; ++k) {
    // Step k of 64 around the circle is step 8k of the 512-step table.
    int32_t qu = u + static_cast<int32_t>(radius * draw_SineTable[(8 * k) & 511]);
    int32_t qv = v + static_cast<int32_t>(radius * draw_SineTable[((8 * k) & 511) + 128]);
    if (k > 0) draw_WarpedLine(qu, qv, pu, pv, slot);
    pu = qu, pv = qv;
  }
}

void draw_WarpedStrokeText(const char* text, int32_t x, int32_t y, int32_t colour, int32_t flags) {
  gfx_DrawStrokeText(text, x, y, colour, flags | 0x8000);
}
