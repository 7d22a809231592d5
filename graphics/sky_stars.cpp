// The sky's lights: the star field, the glare of the sun and of bright effects, the palette
// glare and the flare line.
#include <cstring>

#include "graphics/draw_view.h"
#include "graphics/fix_project.h"
#include "graphics/frame.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/sky.h"
#include "graphics/tri.h"
#include "graphics/viewcam.h"
#include "shell/mem.h"
#include "shell/rnd.h"

// Places, draws and blends the sky's lights. sky_InitStarfield scatters the stars over the upper
// sky and picks their eight greys; sky_DrawStars then turns them by the camera's rotation alone,
// so moving the camera never shifts them. Glare gathers in sky_Glare: it is cleared, the sun and
// the effects add to it, and sky_ApplyGlarePalette then washes the working palette toward white by
// that amount. The flare line is worked out separately, from the sun's position alone.
_SKY_STAR* sky_Stars = nullptr;
uint8_t sky_StarIndex[8];
uint16_t sky_StarPixel[8];
_HW3D_TEXTURE sky_StarTexture;
// A 16.16 fraction: 0x10000 is full white, and both adding methods cap it there.
int32_t sky_Glare = 0;
int32_t sky_SunDot = 0;
int32_t frame_GlareLevel = 0;

// The first member is the signed distance from the pivot in sky_FlarePositions; negative ones lie
// on the side away from the sun.
const _SKY_FLARE_ELEMENT sky_FlareTable[SKY_FLARE_COUNT] = {
    {-0x1900000, 0x40000, 1}, {-0x12C0000, 0x20000, 2}, {-0x1000000, 0x60000, 3},
    {0x640000, 0x20000, 3},   {0x1900000, 0xA0000, 2},  {0x2BC0000, 0x60000, 3},
};

void sky_InitStarfield() {
  if (hw3d_Active) {
    void* texels = img_LoadImage8("star.pcx");
    sky_StarTexture = {};
    sky_StarTexture.texels = texels;
    sky_StarTexture.log2_width = 4;
    sky_StarTexture.log2_height = 4;
    sky_StarTexture.flags = 0x80;
  }
  sky_Stars = static_cast<_SKY_STAR*>(mem_AllocUnlabelled(SKY_STAR_COUNT * sizeof(_SKY_STAR), 4, 0));
  if (sky_Stars) {
    for (int32_t i = 0; i < SKY_STAR_COUNT; ++i) {
      uint32_t p;
      // Drawing again until p is below 0x700000 keeps the tilt from straight up under 78.75
      // degrees (a full turn is 0x2000000), so stars stay above the horizon.
      do {
        p = rnd_RotateNextAlt() & 0x7FFFFF;
      } while (p >= 0x700000);
      uint32_t y = rnd_RotateNextAlt() & 0x1FFFFFF;
      // The camera's own rotation set is the scratch space here and is left with the last star's
      // angles, so it must be rebuilt before anything is drawn with it.
      fix_SinCosSet(static_cast<_BINANGLE>(y), static_cast<_BINANGLE>(p), 0, &view_CameraMatrix.world_to_view);
      fix_LoadRotation(&view_CameraMatrix.world_to_view);
      _FIX_VECTOR up = {0, 0x20000000, 0}, pitched, out;
      fix_RotatePitch(&up, &pitched);
      fix_RotateYaw(&pitched, &out);
      sky_Stars[i] = {out.x, out.y, out.z, static_cast<int32_t>(rnd_RotateNextAlt() & 7)};
    }
  }
  for (int32_t level = 0; level < 8; ++level) {
    int32_t g = 0x9F + 9 * level;
    sky_StarIndex[level] = static_cast<uint8_t>(pal_NearestColour(g, g, g));
    sky_StarPixel[level] = gfx_RgbToPixel16(g, g, g);
  }
}

void sky_DrawStars() {
  if (!sky_Stars) return;  // no star block: no stars
  const _SCREEN_VIEW& view = draw_CurrentView;
  bool hardware = hw3d_Active && hw3d_Descriptor.hw3d_DrawTexturedPolygon;
  if (!hardware && !view.pixels) return;
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  for (int32_t i = 0; i < SKY_STAR_COUNT; ++i) {
    const _SKY_STAR& star = sky_Stars[i];
    _FIX_VECTOR v = {star.x, star.y, star.z}, a, b, c;
    fix_RotateYaw(&v, &a);
    fix_RotatePitch(&a, &b);
    fix_RotateRoll(&b, &c);
    if (c.z <= 0) continue;  // behind the eye
    _FIX_SCREEN_POINT s;
    fix_Project(&c, &s);
    int32_t level = star.level & 7;
    if (hardware) {
      // Screen units are 1/128 pixel: level 0 gives a quad half a pixel wide, level 7 one of four
      // pixels.
      int32_t half = (level + 1) * 32;
      _POLY_VERTEX q[4] = {};
      const int32_t corner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
      const int32_t uv[4][2] = {{0, 0}, {0x10000, 0}, {0x10000, 0x10000}, {0, 0x10000}};
      for (int32_t k = 0; k < 4; ++k) {
        q[k].screen_x = s.x + corner[k][0] * half;
        q[k].screen_y = s.y + corner[k][1] * half;
        q[k].u = uv[k][0];
        q[k].v = uv[k][1];
        q[k].depth = 0xDAC0000;
        q[k].light = 0xFFFFFF;
      }
      hw3d_Descriptor.hw3d_DrawTexturedPolygon(&q[0], &q[1], &q[2], &sky_StarTexture, 0, 0);
      hw3d_Descriptor.hw3d_DrawTexturedPolygon(&q[0], &q[2], &q[3], &sky_StarTexture, 0, 0);
      continue;
    }
    int32_t x = s.x >> 7, y = s.y >> 7;
    if (x < view.clip_x0 || x >= view.clip_x1 || y < view.clip_y0 || y >= view.clip_y1) continue;
    uint8_t* at = view.pixels + static_cast<int64_t>(y) * view.pitch + static_cast<int64_t>(x) * view.bytes;
    if (view.bytes == 2)
      std::memcpy(at, &sky_StarPixel[level], 2);
    else if (view.bytes == 1)
      *at = sky_StarIndex[level];
  }
}

void sky_ClearGlare() {
  if (sky_Glare != 0) sky_Glare = 0;
}

void sky_AddSunGlareAt(const _FIX_VECTOR* view) {
  _FIX_VECTOR n = *view;
  fix_VecNormalizeFast(&n);
  sky_SunDot = n.z;  // the dot with (0, 0, 1.0)
  // 0xE000 is a cosine of 0.875, a cone of about 29 degrees. Dead ahead the excess is 0x2000, and
  // times 8 that is the full 0x10000.
  if (sky_SunDot > 0xE000) {
    int64_t g = static_cast<int64_t>(sky_Glare) + static_cast<int64_t>(sky_SunDot - 0xE000) * 8;
    sky_Glare = g > 0x10000 ? 0x10000 : static_cast<int32_t>(g);
    frame_GlareLevel = sky_Glare;
  }
}

void sky_AddEffectGlareAt(const _FIX_VECTOR* view, int32_t radius) {
  if (radius <= 0) return;
  int32_t d = fix_VecLengthFast(view);
  if (d > radius) return;
  // Weight falls linearly from 1.0 at the eye to 0 at the radius; the early return on radius <= 0
  // keeps this division valid.
  int64_t w = (static_cast<int64_t>(radius - d) << 16) / radius;
  _FIX_VECTOR n = *view;
  fix_VecNormalizeFast(&n);
  if (n.z <= 0xE000) return;
  int64_t g = sky_Glare + (((n.z - 0xE000) * w) >> 16) * 8;
  sky_Glare = g > 0x10000 ? 0x10000 : static_cast<int32_t>(g);
}

void sky_ApplyGlarePalette() {
  if (sky_Glare <= 0) return;
  int64_t glare = sky_Glare > 0x10000 ? 0x10000 : sky_Glare;
  // Starting at byte 3 leaves palette entry 0 unchanged.
  for (int32_t i = 3; i < 768; ++i) {
    int64_t value = ((frame_WorkingPalette[i] * (0x10000 - glare)) >> 16) + ((255 * glare) >> 16);
    frame_WorkingPalette[i] = static_cast<uint8_t>(value > 255 ? 255 : value);
  }
  frame_GlareRequest = 1;
}

void sky_FlarePositions(const _FIX_VECTOR* sun, _FIX_VECTOR out[SKY_FLARE_COUNT]) {
  // The line runs from a pivot 0x2000000 ahead of the eye toward the sun; each element sits at
  // pivot + t * n.
  _FIX_VECTOR n = {sun->x, sun->y, sun->z - 0x2000000};
  fix_VecNormalizeFast(&n);
  for (int32_t i = 0; i < SKY_FLARE_COUNT; ++i) {
    int64_t t = sky_FlareTable[i].t;
    out[i].x = static_cast<int32_t>((t * n.x) >> 16);
    out[i].y = static_cast<int32_t>((t * n.y) >> 16);
    out[i].z = 0x2000000 + static_cast<int32_t>((t * n.z) >> 16);
  }
}
