// The renderer plug-in's textured triangles: the texture made resident within the frame's
// budget, the modes its flags choose, the vertices lit and mapped, and the detail noise on one
// texture unit (a second pass) or on two (unit 1 feeding unit 0).
#include <algorithm>

#include "plugins/glide/hwg_internal.h"

namespace {

// Draws one textured triangle per call. Both entry points end in draw_textured, which finds or
// loads the texture's block, fills g_vertex from the three game vertices, puts the modes into the
// cache's wanted state, flushes them and only then emits. g_vertex is the one working triangle
// that lighting, mapping, the shadow and the detail passes share, so a second triangle must not
// start before the first is finished, and map needs oow to be set first. Modes sent straight to
// the runtime bypass the cache and have to be put back or marked unknown afterwards.
GrVertex g_vertex[3];

// Textures whose flags take them out of the tiny-triangle shortcut, and out of the detail pass.
constexpr uint32_t kNoShortcut = 0x10 | 0x80 | 0x200 | 0x10000;
constexpr uint32_t kNoDetail = 0x10 | 0x80 | 0x200 | 0x1000000 | 0x2000000;

// Light byte 0x80 already means full brightness: 0x40 gives 128, while 0x80 gives 256 and is
// capped at 255.
float doubled(uint32_t b) { return static_cast<float>(std::min<uint32_t>(2 * b, 255)); }
// The part of the light above 0x80: 0x80 gives 0, 0xC0 gives 128, 0xFF gives 254. The test comes
// first because the unsigned difference would wrap for darker bytes.
float excess(uint32_t b) { return static_cast<float>(2 * b > 256 ? 2 * b - 256 : 0); }
uint32_t light_byte(const _POLY_VERTEX* v, int32_t n) { return v->light >> (8 * n) & 0xFF; }

void want(int32_t blend, int32_t alpha_combine, int32_t colour_combine) {
  HwgRenderState& w = hwg.cache.wanted;
  w.blend = blend;
  w.alpha_combine = alpha_combine;
  w.colour_combine = colour_combine;
}

// The wanted state for the texture's flags and the vertices' fog bits; true for the glow form.
bool select_state(uint32_t t, uint32_t fog_bits) {
  HwgRenderState& w = hwg.cache.wanted;
  w.fog = fog_bits != 0 ? 1 : 0;
  w.depth_writes = 1;
  w.depth_test = 1;
  w.alpha_test = 0;
  bool glow = false;
  bool translucent = true;
  // The first matching flag wins: a texture with both 0x80 and 0x200 takes alpha combine 16, not
  // 32.
  if (t & 0x80) {
    want(2, 16, 256);
  } else if (t & 0x20000) {
    want(2, 16, 1280);
  } else if (t & 0x10000) {
    // Blend and combines stay as the last triangle left them, since draw_shadow sends its own
    // after the flush.
    w.depth_test = 0;
  } else if (t & 0x200) {
    want(2, 32, 256);
  } else if (t & 0x1000000) {
    want(2, 16, 256);
  } else if (t & 0x2000000) {
    want(2, 32, 256);
  } else if (t & 0x300000) {
    want(3, 32, 256);
  } else {
    translucent = false;
    // An alpha-tested texture blends but does not count as translucent, so it keeps its depth
    // writes and its fog.
    if (t & 0x10) {
      want(2, 16, 256);
      w.alpha_test = 1;
    } else if (fog_bits != 0) {
      want(1, 48, 256);
    } else if (hwg.opened.options[2]) {
      want(1, 48, 768);
      glow = true;
    } else {
      want(1, 48, 512);
    }
  }
  if (translucent) w.fog = 0, w.depth_writes = 0;
  w.filter = (t & 0x40000000) ? 0 : 1;
  return glow;
}

// Alpha is settled before colour, as the unlit glow case replaces it. For a lit red byte of 0xC0
// the plain form gets alpha 128 and red 255; the glow form swaps the roles, with alpha 255 and the
// glow colour scaled by 128/256.
void light(const _POLY_VERTEX* const* v, uint32_t t, uint32_t flags, uint32_t value, uint32_t fog_bits, bool glow) {
  const uint8_t* glow_colour = hwg.opened.colours[4];
  for (int32_t i = 0; i < 3; ++i) {
    GrVertex& g = g_vertex[i];
    uint32_t red = light_byte(v[i], 0);
    if (t & 0x200)
      g.a = 128;
    else if (t & 0x100000)
      g.a = 255;
    else if (t & 0x2200000)
      g.a = static_cast<float>(value >> 24);
    else if (fog_bits != 0)
      g.a = static_cast<float>(light_byte(v[i], 3));
    else if (glow)
      g.a = doubled(red);
    else
      g.a = excess(red);
    if (t & 0x1000080) {
      g.r = g.g = g.b = 255;
    } else if (!(flags & 3)) {
      g.r = g.g = g.b = glow ? 0.0f : 240.0f;
      if (glow) g.a = 240;
    } else if (glow) {
      // Back to an integer so that the product can be shifted; it reaches at most 254 * 255 >> 8 =
      // 253. The colour's bytes are stored blue first, hence index 2 for red.
      uint32_t e = static_cast<uint32_t>(excess(red));
      g.r = static_cast<float>(e * glow_colour[2] >> 8);
      g.g = static_cast<float>(e * glow_colour[1] >> 8);
      g.b = static_cast<float>(e * glow_colour[0] >> 8);
    } else {
      g.r = doubled(red);
      g.g = doubled(light_byte(v[i], 1));
      g.b = doubled(light_byte(v[i], 2));
    }
  }
}

// A unit's s/w and t/w of each vertex: the game's coordinate (with the settings' offset, scaled up
// by the noise's repeat) shifted into the 0-256 span, times the vertex's 1/w.
void map(const _POLY_VERTEX* const* v, int32_t unit, const HwgBlock* block, int32_t repeat_shift) {
  for (int32_t i = 0; i < 3; ++i) {
    int64_t s = (static_cast<int64_t>(hwg.settings.s_offset) + v[i]->u) * (int64_t{1} << repeat_shift);
    int64_t t = (static_cast<int64_t>(hwg.settings.t_offset) + v[i]->v) * (int64_t{1} << repeat_shift);
    GrTmuVertex& m = g_vertex[i].tmu[unit];
    // The right shift drops the fraction, so the coordinate is a whole number before 1/w: with an
    // s_shift of 0, u 400 becomes 1. With a repeat shift of 6, u 1024 becomes 65536 and then 256.
    m.sow = static_cast<float>(s >> (8 + block->s_shift)) * g_vertex[i].oow;
    m.tow = static_cast<float>(t >> (8 + block->t_shift)) * g_vertex[i].oow;
    m.oow = g_vertex[i].oow;
  }
}

void emit() { hwg.bound.gr.guDrawTriangleWithClip(&g_vertex[0], &g_vertex[1], &g_vertex[2]); }

// The shadow: the shadow colour at the texture's alpha times the vertices' fourth byte, sent
// directly; the cache then resends its own blend and combines.
void draw_shadow(const _POLY_VERTEX* const* v) {
  const HwgEntries& gr = hwg.bound.gr;
  gr.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                    GR_COMBINE_OTHER_CONSTANT, 0);
  gr.grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ZERO, GR_BLEND_ZERO);
  gr.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL_ALPHA, GR_COMBINE_LOCAL_ITERATED,
                    GR_COMBINE_OTHER_TEXTURE, 0);
  const uint8_t* shadow = hwg.opened.colours[2];
  for (int32_t i = 0; i < 3; ++i) {
    g_vertex[i].r = shadow[2], g_vertex[i].g = shadow[1], g_vertex[i].b = shadow[0];
    g_vertex[i].a = static_cast<float>(light_byte(v[i], 3));
  }
  emit();
  HwgRenderState& sent = hwg.cache.sent;
  // No mode passed to want is -1, so the next flush finds all three different.
  sent.blend = sent.alpha_combine = sent.colour_combine = -1;
}

// The detail noise as a second pass over the drawn triangle, on unit 0.
void detail_one_unit(const _POLY_VERTEX* const* v) {
  if (!hwg.opened.options[1]) return;
  _HW3D_TEXTURE* noise = &hwg.own.still_noise;
  hwg_LoadBudgeted(noise, hwg.opened.grey_ramp, 4, 0, 0);
  HwgBlock* block = hwg_Resident(noise);
  if (!block) return;
  const HwgEntries& gr = hwg.bound.gr;
  hwg_UseSource(0, block);
  want(4, 16, hwg.cache.wanted.colour_combine);
  hwg_Flush();
  block->stamp = hwg.frame.counter;
  // Only unit 0's coordinates are replaced; positions and colours of the first pass are used
  // again, so both passes cover the same pixels.
  map(v, 0, block, 6);
  gr.grTexCombine(GR_TMU0, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE, GR_COMBINE_FUNCTION_BLEND_LOCAL,
                  GR_COMBINE_FACTOR_ONE_MINUS_DETAIL_FACTOR, 0, 1);
  emit();
  // Without this, later triangles would keep the noise's combine: for one unit draw_textured sends
  // no texture combine of its own.
  gr.grTexCombine(GR_TMU0, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE, GR_COMBINE_FUNCTION_LOCAL,
                  GR_COMBINE_FACTOR_NONE, 0, 0);
}

// The detail noise on unit 1, blended into unit 0's texel in the one pass; false when the noise
// cannot be used and the triangle is to be drawn plainly.
bool detail_two_units(const _POLY_VERTEX* const* v, const _HW3D_TEXTURE* texture) {
  if (!hwg.opened.options[1]) return false;
  _HW3D_TEXTURE* noise = texture->detail == 1 ? &hwg.own.animated_noise : &hwg.own.still_noise;
  noise->flags = 0x4000000;
  // A noise resident on unit 0 cannot feed this pass, so it is dropped first and loaded anew on
  // unit 1.
  if (HwgBlock* on_unit0 = hwg_Resident(noise); on_unit0 && on_unit0->unit == 0) hwg_UnloadTexture(noise);
  hwg_LoadBudgeted(noise, hwg.opened.grey_ramp, 4, 1, 0);
  HwgBlock* block = hwg_Resident(noise);
  // No combine has been changed yet, so the caller can still draw the triangle plainly.
  if (!block) return false;
  const HwgEntries& gr = hwg.bound.gr;
  hwg_UseSource(1, block);
  block->stamp = hwg.frame.counter;
  map(v, 1, block, 6);
  gr.grTexCombine(GR_TMU1, GR_COMBINE_FUNCTION_BLEND_LOCAL, GR_COMBINE_FACTOR_ONE_MINUS_DETAIL_FACTOR,
                  GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ONE, 0, 0);
  // Unit 0 takes unit 1's output as its other input. draw_textured sets unit 0 back to its own
  // texel before the next triangle.
  gr.grTexCombine(GR_TMU0, GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA, GR_COMBINE_FACTOR_ONE,
                  GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, 1, 0);
  emit();
  return true;
}

void draw_textured(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, _HW3D_TEXTURE* texture,
                   uint32_t flags, uint32_t value, bool two_units) {
  if (!hwg.bound.ready || !a || !b || !c || !texture) return;
  if (hwg.settings.locked) return hwg_SetError("Attempted textured poly blit during LFB Lock");
  const _POLY_VERTEX* v[3] = {a, b, c};
  const uint32_t t = texture->flags;
  HwgBlock* block = hwg_Resident(texture);
  if (!block) {
    // A triangle of 4 pixels or less is not worth an upload: its first texel's colour.
    uint32_t excluded = kNoShortcut | (two_units ? 0x2000000u : 0u);
    int32_t x0 = std::min({a->screen_x, b->screen_x, c->screen_x}),
            x1 = std::max({a->screen_x, b->screen_x, c->screen_x});
    int32_t y0 = std::min({a->screen_y, b->screen_y, c->screen_y}),
            y1 = std::max({a->screen_y, b->screen_y, c->screen_y});
    const uint8_t* palette = hwg.settings.palette;
    // Screen coordinates have 128 units to the pixel, so 512 is 4 pixels, and both extents must
    // keep to it. The differences are taken in 64 bits so that far-apart vertices cannot overflow.
    if (!(t & excluded) && palette && texture->texels && static_cast<int64_t>(x1) - x0 <= 512 &&
        static_cast<int64_t>(y1) - y0 <= 512) {
      // Three bytes an entry: a first texel of 1 reads bytes 3 to 5, and 255, 128, 0 there pack to
      // 0x000080FF.
      const uint8_t* e = palette + 3 * *static_cast<const uint8_t*>(texture->texels);
      uint32_t colour = e[0] | static_cast<uint32_t>(e[1]) << 8 | static_cast<uint32_t>(e[2]) << 16;
      hwg_DrawColourPolygon(a, b, c, colour, flags, static_cast<int32_t>(value));
      hwg.frame.current[HWG_COLOUR_SWITCHES] += 1;
      return;
    }
    hwg.frame.current[HWG_CACHE_MISSES] += 1;
    if (palette)
      hwg_LoadBudgeted(texture, palette, 3, 0, 0);
    else
      hwg_LoadBudgeted(texture, hwg.opened.grey_ramp, 4, 0, 0);
    block = hwg_Resident(texture);
    if (!block) return hwg_DrawColourPolygon(a, b, c, 0x2108, flags, static_cast<int32_t>(value));
  }
  if (block->empty) return;
  block->stamp = hwg.frame.counter;
  if (block->info.format == GR_TEXFMT_P_8 || block->info.format == GR_TEXFMT_AP_88) hwg_DownloadPalette();
  uint32_t fog_bits = 0;
  for (int32_t i = 0; i < 3; ++i) {
    GrVertex& g = g_vertex[i];
    g = GrVertex{};
    // The shift floors the position to sixteenths of a pixel: 1280 becomes 160, then 10.0.
    g.x = static_cast<float>(v[i]->screen_x >> 3) * 0.0625f;
    g.y = static_cast<float>(v[i]->screen_y >> 3) * 0.0625f;
    // The 0.25 keeps a depth of 0 from dividing by zero (it gives 65536); depth 0x1000 gives just
    // under 4.
    g.oow = 16384.0f / (static_cast<float>(v[i]->depth) + 0.25f);
    fog_bits |= v[i]->light;
  }
  // Keeps the top seven bits of the fourth bytes, so a triangle whose fourth bytes are all 0 or 1
  // counts as unfogged.
  fog_bits &= 0xFE000000u;
  hwg.frame.current[HWG_POLYGONS] += 1;
  bool glow = select_state(t, fog_bits);
  hwg_Flush();
  hwg_UseSource(0, block);
  light(v, t, flags, value, fog_bits, glow);
  map(v, 0, block, 0);
  const HwgEntries& gr = hwg.bound.gr;
  if (two_units)
    gr.grTexCombine(GR_TMU0, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ONE, GR_COMBINE_FUNCTION_LOCAL,
                    GR_COMBINE_FACTOR_ONE, 0, 0);
  if (t & 0x10000) return draw_shadow(v);
  if (t & 0x20000) {
    gr.grConstantColorValue(value);
    return emit();
  }
  bool detail = !(t & kNoDetail) && fog_bits == 0 && (t & 0x40000);
  if (detail && two_units && detail_two_units(v, texture)) return;
  emit();
  if (detail && !two_units) detail_one_unit(v);
}

}  // namespace

void hwg_DrawTexturedOneUnit(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c,
                             _HW3D_TEXTURE* texture, uint32_t flags, uint32_t value) {
  draw_textured(a, b, c, texture, flags, value, false);
}

void hwg_DrawTexturedTwoUnit(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c,
                             _HW3D_TEXTURE* texture, uint32_t flags, uint32_t value) {
  draw_textured(a, b, c, texture, flags, value, true);
}
