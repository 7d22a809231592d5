// The renderer plug-in's colour polygons, lines and points, and filled rectangles: the game's
// vertex records turned into the runtime's, the modes chosen from the flag word, and the draw.
#include <algorithm>

#include "plugins/glide/hwg_internal.h"

namespace {

// The runtime's vertices of the current primitive, filled for every call.
GrVertex g_vertex[4];

// A light byte doubled (128 is full intensity), and the part of it above 128.
float doubled(uint32_t b) { return static_cast<float>(std::min<uint32_t>(2 * b, 255)); }
float excess(uint32_t b) { return static_cast<float>(2 * b > 256 ? 2 * b - 256 : 0); }
uint32_t light_byte(const _POLY_VERTEX* v, int32_t n) { return v->light >> (8 * n) & 0xFF; }

// Position in pixels (1/128-pixel input cut to 1/16 pixel) and 1/w; the colours cleared.
void convert(const _POLY_VERTEX* v, GrVertex* g) {
  *g = GrVertex{};
  g->x = static_cast<float>(v->screen_x >> 3) * 0.0625f;
  g->y = static_cast<float>(v->screen_y >> 3) * 0.0625f;
  g->oow = 16384.0f / (static_cast<float>(v->depth) + 0.25f);
}

void set_colours_doubled(const _POLY_VERTEX* v, GrVertex* g) {
  g->r = doubled(light_byte(v, 0));
  g->g = doubled(light_byte(v, 1));
  g->b = doubled(light_byte(v, 2));
}

void set_colours_unscaled(const _POLY_VERTEX* v, GrVertex* g) {
  g->r = static_cast<float>(light_byte(v, 0));
  g->g = static_cast<float>(light_byte(v, 1));
  g->b = static_cast<float>(light_byte(v, 2));
}

void want(int32_t blend, int32_t alpha_combine, int32_t colour_combine, int32_t fog, int32_t depth_test,
          int32_t depth_writes) {
  HwgRenderState& w = hwg.cache.wanted;
  w.blend = blend;
  w.alpha_combine = alpha_combine;
  w.colour_combine = colour_combine;
  w.fog = fog;
  w.depth_test = depth_test;
  w.depth_writes = depth_writes;
}

// One primitive of the current vertices: a triangle of three, a line of two.
void emit(int32_t count) {
  const HwgEntries& gr = hwg.bound.gr;
  if (count == 3)
    gr.guDrawTriangleWithClip(&g_vertex[0], &g_vertex[1], &g_vertex[2]);
  else
    gr.grDrawLine(&g_vertex[0], &g_vertex[1]);
}

// The modes that the colour polygon and the line share, by the first matching flag; lit_polygon
// picks the polygon's forms of the plain and 0x80000 modes.
void draw_shaded(const _POLY_VERTEX* const* v, int32_t count, uint32_t colour, uint32_t flags, int32_t shading,
                 bool polygon) {
  const HwgEntries& gr = hwg.bound.gr;
  uint32_t fog_bits = 0;
  for (int32_t i = 0; i < count; ++i) {
    convert(v[i], &g_vertex[i]);
    fog_bits |= light_byte(v[i], 3);
  }
  hwg.cache.wanted.alpha_test = 0;
  int32_t depth_test = (flags & 0x20000000) ? 0 : 1;
  int32_t depth_writes = (flags & 0x10000000) ? 0 : 1;
  if (flags & 0x180) {
    // Shade (0x100: the red byte darkens below 128 and brightens above) or fade (0x80: by the
    // colour's top bits): a darkening pass, then a brightening one.
    bool shade = (flags & 0x100) != 0;
    float level = static_cast<float>(colour >> 21);
    want(2, 64, 1280, 0, 0, 0);
    hwg_Flush();
    gr.grConstantColorValue(0x80000000u);
    for (int32_t i = 0; i < count; ++i)
      g_vertex[i].a = shade ? 255.0f - static_cast<float>(light_byte(v[i], 0)) : 255.0f - level;
    emit(count);
    hwg.cache.wanted.blend = 3;
    hwg_Flush();
    uint32_t bright = shade && hwg.opened.options[2] ? 0x80000000u | hwg_ColourWord(4) : 0x80FFFFFFu;
    gr.grConstantColorValue(bright);
    for (int32_t i = 0; i < count; ++i) g_vertex[i].a = shade ? static_cast<float>(light_byte(v[i], 0)) : level;
    emit(count);
    return;
  }
  if (flags & 0x20000) {
    // Translucent in the colour, the vertices' light bytes as they are, alpha from the fourth.
    want(2, 48, 1024, 0, 1, 0);
    hwg_Flush();
    for (int32_t i = 0; i < count; ++i) {
      set_colours_unscaled(v[i], &g_vertex[i]);
      g_vertex[i].a = static_cast<float>(light_byte(v[i], 3));
    }
    gr.grConstantColorValue(colour);
    emit(count);
    return;
  }
  if (flags & 0x80000) {
    // The frame times one plus the colour: the light bytes as they are with bit 0 (polygons).
    bool lit = polygon && (flags & 1);
    want(5, 80, lit ? 1024 : 1280, 0, 0, 0);
    if (lit)
      for (int32_t i = 0; i < count; ++i) set_colours_unscaled(v[i], &g_vertex[i]);
    hwg_Flush();
    gr.grConstantColorValue(colour);
    emit(count);
    return;
  }
  // Lit and opaque: the light doubled times the colour, or the flat colour for shading -1.
  bool fog = polygon && fog_bits != 0;
  want(1, 48, polygon && shading == -1 ? 1280 : 1024, fog ? 1 : 0, depth_test, depth_writes);
  hwg_Flush();
  for (int32_t i = 0; i < count; ++i) {
    set_colours_doubled(v[i], &g_vertex[i]);
    g_vertex[i].a = fog ? static_cast<float>(light_byte(v[i], 3)) : excess(light_byte(v[i], 0));
  }
  gr.grConstantColorValue(colour);
  emit(count);
}

bool refused_while_locked(const char* what) {
  if (!hwg.settings.locked) return false;
  hwg_SetError(what);
  return true;
}

}  // namespace

void hwg_DrawColourPolygon(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, uint32_t colour,
                           uint32_t flags, int32_t shading) {
  if (!hwg.bound.ready || !a || !b || !c) return;
  if (refused_while_locked("Attempted color poly blit during LFB Lock")) return;
  hwg.frame.current[HWG_POLYGONS] += 1;
  if ((flags & 0x4000) && !(flags & 0x100)) return;
  const _POLY_VERTEX* v[3] = {a, b, c};
  draw_shaded(v, 3, colour, flags, shading, true);
}

void hwg_DrawLine(const _POLY_VERTEX* a, const _POLY_VERTEX* b, uint32_t colour, uint32_t flags) {
  if (!hwg.bound.ready || !a || !b) return;
  if (refused_while_locked("Attempted line blit during LFB Lock")) return;
  if (a == b) {
    // The same record twice: one point, lit as a plain line.
    convert(a, &g_vertex[0]);
    hwg.cache.wanted.alpha_test = 0;
    want(1, 48, 1024, 0, (flags & 0x20000000) ? 0 : 1, (flags & 0x10000000) ? 0 : 1);
    hwg_Flush();
    set_colours_doubled(a, &g_vertex[0]);
    g_vertex[0].a = excess(light_byte(a, 0));
    hwg.bound.gr.grConstantColorValue(colour);
    hwg.bound.gr.grDrawPoint(&g_vertex[0]);
    return;
  }
  if ((flags & 0x4000) && !(flags & 0x100)) return;
  const _POLY_VERTEX* v[2] = {a, b};
  draw_shaded(v, 2, colour, flags, 0, false);
}

void hwg_FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level) {
  if (!hwg.bound.ready) return;
  if (refused_while_locked("Attempted rect blit during LFB Lock")) return;
  uint32_t colour;
  if (level == -1) {
    // A green tint: the frame's green doubled.
    colour = 0x0000FF00u;
    want(5, 80, 1280, 0, 0, 0);
  } else if (level >= 16) {
    colour = 0x00FFFFFFu | static_cast<uint32_t>((level & 15) * 16) << 24;
    want(2, 80, 1280, 0, 0, 0);
  } else {
    colour = static_cast<uint32_t>((15 - (level & 15)) * 16) << 24;
    want(2, 80, 1280, 0, 0, 0);
  }
  // The rectangle's alpha is the constant's, never tested away.
  hwg.cache.wanted.alpha_test = 0;
  hwg_Flush();
  hwg.bound.gr.grConstantColorValue(colour);
  const float xs[4] = {static_cast<float>(static_cast<uint32_t>(x0)), static_cast<float>(static_cast<uint32_t>(x1)),
                       static_cast<float>(static_cast<uint32_t>(x1)), static_cast<float>(static_cast<uint32_t>(x0))};
  const float ys[4] = {static_cast<float>(static_cast<uint32_t>(y0)), static_cast<float>(static_cast<uint32_t>(y0)),
                       static_cast<float>(static_cast<uint32_t>(y1)), static_cast<float>(static_cast<uint32_t>(y1))};
  for (int32_t i = 0; i < 4; ++i) {
    g_vertex[i] = GrVertex{};
    g_vertex[i].x = xs[i];
    g_vertex[i].y = ys[i];
    g_vertex[i].oow = 1.0f;
  }
  hwg.bound.gr.guDrawTriangleWithClip(&g_vertex[0], &g_vertex[1], &g_vertex[2]);
  hwg.bound.gr.guDrawTriangleWithClip(&g_vertex[0], &g_vertex[2], &g_vertex[3]);
}
