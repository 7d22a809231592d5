// The hardware sky: the horizon and ground-haze bands as gouraud quads and the cloud deck as
// clipped, textured, alpha-faded polygons projected back onto the deck, through the plug-in.
#include <cmath>
#include <cstdlib>

#include "graphics/draw_view.h"
#include "graphics/fix_project.h"
#include "graphics/hw3d.h"
#include "graphics/sky.h"
#include "graphics/sky_clip.h"
#include "graphics/tri.h"
#include "graphics/viewcam.h"

_HW3D_TEXTURE sky_HwCloudTexture;

namespace {

// A screen point or direction in 1/128 pixel.
struct _PT {
  double x, y;
};

_PT add(_PT a, _PT b, double k = 1.0) { return {a.x + b.x * k, a.y + b.y * k}; }

// What one hardware sky works with; rebuilt by every sky_DrawSkyHw.
struct _HW_SKY {
  _PT p0, p1, p2, m;
  _PT d;   // the horizon direction on the screen (unit)
  _PT up;  // perpendicular to d, up the screen
  int32_t below;
};
_HW_SKY g_sky;

// A point straight ahead at height h, distance ahead, through the loaded inverse rotation.
_PT project_ahead(int32_t height, int32_t ahead) {
  _FIX_VECTOR v = {0, height, ahead}, a, b;
  fix_RotatePitch(&v, &a);
  fix_RotateRoll(&a, &b);
  _FIX_SCREEN_POINT s;
  fix_Project(&b, &s);
  return {static_cast<double>(s.x), static_cast<double>(s.y)};
}

uint32_t half(uint32_t c) { return (c >> 1) & 0x7F7F7F7F; }

int32_t to_int(double v) {
  if (v > 2e9) return 2000000000;
  if (v < -2e9) return -2000000000;
  return static_cast<int32_t>(std::lround(v));
}

// One band: corners A + 640d, A - 640d, B + 640d, B - 640d, two triangles.
void draw_band(_PT a, _PT b, uint32_t colour_a, uint32_t colour_b) {
  const double reach = 640.0 * 128.0;
  _PT corner[4] = {add(a, g_sky.d, reach), add(a, g_sky.d, -reach), add(b, g_sky.d, reach), add(b, g_sky.d, -reach)};
  _POLY_VERTEX v[4] = {};
  for (int32_t i = 0; i < 4; ++i) {
    v[i].screen_x = to_int(corner[i].x);
    v[i].screen_y = to_int(corner[i].y);
    v[i].depth = 0;
    v[i].light = half(i < 2 ? colour_a : colour_b);
  }
  hw3d_Descriptor.hw3d_DrawColourPolygon(&v[0], &v[1], &v[2], 0xFFFFFF, 0, 0);
  hw3d_Descriptor.hw3d_DrawColourPolygon(&v[1], &v[2], &v[3], 0xFFFFFF, 0, 0);
}

void draw_bands() {
  const _SKY_BAND_COLOURS& c = sky_BandColours;
  _PT top = add(g_sky.p0, g_sky.up, 24.0 * 128.0);
  if (g_sky.below) {
    draw_band(g_sky.p0, top, c.cloud_start, c.cloud_start);
    draw_band(g_sky.p1, g_sky.p0, c.r2_start, c.cloud_start);
    draw_band(g_sky.m, g_sky.p1, c.r3_start, c.r2_start);
    draw_band(g_sky.p2, g_sky.m, c.r3_end, c.r3_start);
  } else {
    draw_band(g_sky.p0, top, c.r4_end, c.r4_end);
    draw_band(g_sky.p1, g_sky.p0, c.r4_start, c.r4_end);
    draw_band(g_sky.m, g_sky.p1, c.r4_start, c.r4_start);
  }
}

}  // namespace

uint32_t sky_CloudVertexAlpha(int32_t u, int32_t v) {
  _FIX_VECTOR at = {u, 0, v};
  int32_t alpha = 0x140 - (fix_VecLengthFast(&at) >> 10);
  if (alpha < 0) alpha = 0;
  if (alpha > 0xFF) alpha = 0xFF;
  return static_cast<uint32_t>(alpha) << 24;
}

void sky_DrawCloudPolygonHw(_CLIP_VERTEX* first, int32_t count) {
  const _SCREEN_VIEW& view = draw_CurrentView;
  _CLIP_VERTEX other[CLIP_BUFFER];
  count = clip_PolyMinX(count, first, other, static_cast<float>(view.clip_x0 << 7));
  if (count <= 0) return;
  count = clip_PolyMaxX(count, other, first, static_cast<float>(view.clip_x1 << 7));
  if (count <= 0) return;
  count = clip_PolyMinY(count, first, other, static_cast<float>(view.clip_y0 << 7));
  if (count <= 0) return;
  count = clip_PolyMaxY(count, other, first, static_cast<float>(view.clip_y1 << 7));
  if (count < 3) return;

  // Every vertex back onto the deck through the forward rotation (roll, pitch, yaw).
  fix_LoadRotation(&view_CameraMatrix.angles);
  const double height = static_cast<double>((static_cast<int64_t>(view_CameraPosition.y) - SKY_HW_DECK) >> 12);
  const double offset_u = static_cast<double>((-(view_CameraPosition.x >> 12)) & 0xFFFF);
  const double offset_v = static_cast<double>((-(view_CameraPosition.z >> 12)) & 0xFFFF);
  const double scale = static_cast<double>(view.scale) * 128.0;
  _POLY_VERTEX v[CLIP_BUFFER] = {};
  for (int32_t i = 0; i < count; ++i) {
    _FIX_VECTOR ray = {to_int(first[i].f[0] - view.centre_x), to_int(view.centre_y - first[i].f[1]), to_int(scale)}, a,
                b, c;
    fix_RotateRoll(&ray, &a);
    fix_RotatePitch(&a, &b);
    fix_RotateYaw(&b, &c);
    double t = c.y != 0 ? height / c.y : 0.0;
    double u = c.x * t + offset_u, w = c.z * t + offset_v;
    first[i].f[2] = static_cast<float>(-(scale * t));
    first[i].f[3] = static_cast<float>(u);
    first[i].f[4] = static_cast<float>(w);
    v[i].screen_x = to_int(first[i].f[0]);
    v[i].screen_y = to_int(first[i].f[1]);
    v[i].depth = to_int(first[i].f[2]);
    v[i].u = to_int(u);
    v[i].v = to_int(w);
  }
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  const uint32_t base = sky_BandColours.cloud_start;
  for (int32_t i = 1; i + 1 < count; ++i) {
    _POLY_VERTEX* tri[3] = {&v[0], &v[i], &v[i + 1]};
    for (_POLY_VERTEX* p : tri) p->light = 0x7F7F7F;
    hw3d_Descriptor.hw3d_DrawColourPolygon(tri[0], tri[1], tri[2], base, 0x30000000, -1);
    for (_POLY_VERTEX* p : tri) p->light = sky_CloudVertexAlpha(p->u, p->v) | 0x7F7F7F;
    hw3d_Descriptor.hw3d_DrawTexturedPolygon(tri[0], tri[1], tri[2], &sky_HwCloudTexture, 0, 0);
  }
}

void sky_DrawCloudLayerHw() {
  const _SCREEN_VIEW& view = draw_CurrentView;
  _CLIP_VERTEX poly[CLIP_BUFFER] = {};
  int32_t pitch_bits = (sky_Pitch >> 16) & 0x1FF;
  if (pitch_bits >= 0x40 && pitch_bits <= 0xC0) {
    // Looking at the deck more steeply than 45 degrees: one quad over the clip window.
    const float xs[4] = {static_cast<float>(view.clip_x0 << 7), static_cast<float>(view.clip_x1 << 7),
                         static_cast<float>(view.clip_x1 << 7), static_cast<float>(view.clip_x0 << 7)};
    const float ys[4] = {static_cast<float>(view.clip_y0 << 7), static_cast<float>(view.clip_y0 << 7),
                         static_cast<float>(view.clip_y1 << 7), static_cast<float>(view.clip_y1 << 7)};
    for (int32_t i = 0; i < 4; ++i) poly[i] = {{xs[i], ys[i], 0, 0, 0, 0}};
    sky_DrawCloudPolygonHw(poly, 4);
    return;
  }
  // Strips 16 pixels deep from the deck's far edge toward the deck.
  const double w = static_cast<double>(view.width) * 128.0;
  _PT edge = g_sky.below ? g_sky.p0 : g_sky.m;
  _PT step = {g_sky.up.x * 16.0 * 128.0, g_sky.up.y * 16.0 * 128.0};
  if (!g_sky.below) step = {-step.x, -step.y};
  int32_t strips = view.width / 8;
  for (int32_t k = 0; k < strips; ++k) {
    _PT near_edge = add(edge, step);
    _PT c[4] = {add(edge, g_sky.d, -w), add(edge, g_sky.d, w), add(near_edge, g_sky.d, w), add(near_edge, g_sky.d, -w)};
    for (int32_t i = 0; i < 4; ++i) poly[i] = {{static_cast<float>(c[i].x), static_cast<float>(c[i].y), 0, 0, 0, 0}};
    sky_DrawCloudPolygonHw(poly, 4);
    edge = near_edge;
  }
}

void sky_DrawSkyHw() {
  if (!hw3d_Descriptor.hw3d_DrawColourPolygon || !hw3d_Descriptor.hw3d_DrawTexturedPolygon) return;
  sky_ClassifyCamera();  // the skip answer is the software plane's; the hardware sky always draws
  const int32_t a = view_CameraPosition.y;
  const int32_t h = sky_CloudDeck << 16;
  g_sky.below = !sky_AboveCloud && !sky_InsideCloud;
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  g_sky.p0 = project_ahead(h - sky_Altitude + 0x400000, 0x4E200000);
  if (g_sky.below) {
    g_sky.p1 = project_ahead(-a, 0x75300000);
    g_sky.p2 = project_ahead(-a, 0x8000000);
  } else {
    g_sky.p1 = project_ahead(0, 0xB540000);
    g_sky.p2 = project_ahead(-0x7D0000, 0x8000000);
  }
  g_sky.m = {(g_sky.p1.x + g_sky.p2.x) / 2, (g_sky.p1.y + g_sky.p2.y) / 2};
  // The world's horizontal turned by the view's roll, on a screen whose y runs down.
  g_sky.d = {fix_CurrentRotation.cos_roll, -fix_CurrentRotation.sin_roll};
  g_sky.up = {g_sky.d.y, -g_sky.d.x};
  draw_bands();
  sky_DrawCloudLayerHw();
}
