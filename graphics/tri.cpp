// Triangle path: point projection, near and far cuts, careful near subdivision, shading
// classification and the hand-over to the rasteriser or the plug-in.
#include "graphics/tri.h"

#include "graphics/draw_view.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/rast_tables.h"
#include "platform/plat_cpu.h"

int32_t tri_NearPlane = 0x1000;
int32_t tri_TextureDistance = 28 << 23;
_HW3D_TEXTURE* tri_CurrentTexture = nullptr;

namespace {

// The colour override lives for one triangle; the current face for one terrain entry.
struct TriState {
  bool colour_override = false;
  uint32_t colour = 0;
  _TRI_FACE* face = nullptr;
  _POLY_VERTEX scratch[2] = {};  // clip results
  _POLY_VERTEX* saved[3] = {};   // the triangle being shaded
};
TriState tri;

// Set once at start-up.
struct TriConstants {
  double inverse_65536 = 1.0 / 65536.0;
  double inverse_128 = 1.0 / 128.0;
};
TriConstants constants;

// Projection of (x, y, depth), the depth raised to the near plane; the sums of two points
// project to their midpoint, so the values are taken in 64 bits.
void project(int64_t x, int64_t y, int64_t depth, int32_t* sx, int32_t* sy) {
  if (depth < tri_NearPlane) depth = tri_NearPlane;
  if (depth < 1) depth = 1;
  const _SCREEN_VIEW& view = draw_CurrentView;
  int64_t q = (static_cast<int64_t>(view.scale) << 32) / depth;
  if (q > INT32_MAX) q = INT32_MAX;
  if (q < INT32_MIN) q = INT32_MIN;
  const __int128 px = static_cast<__int128>(x) * q;
  const __int128 py = static_cast<__int128>(-y) * q;
  *sx = static_cast<int32_t>(static_cast<int64_t>(px >> 25) + view.centre_x);
  *sy = static_cast<int32_t>(static_cast<int64_t>(py >> 25) + view.centre_y);
}

// The point where the edge from visible K to cut P meets the plane at depth d.
void cutEdge(const _POLY_VERTEX* p, const _POLY_VERTEX* k, int32_t d, bool far_plane, _POLY_VERTEX* out) {
  const int64_t num = far_plane ? static_cast<int64_t>(d) - k->depth : static_cast<int64_t>(k->depth) - d;
  const int64_t den =
      (far_plane ? static_cast<int64_t>(p->depth) - k->depth : static_cast<int64_t>(k->depth) - p->depth) | 1;
  const int64_t t = (num << 16) / den;
  auto lerp = [t](int32_t kv, int32_t pv) {
    return static_cast<int32_t>(kv + (((static_cast<int64_t>(pv) - kv) * t) >> 16));
  };
  *out = {};
  out->view_x = lerp(k->view_x, p->view_x);
  out->view_y = lerp(k->view_y, p->view_y);
  out->u = lerp(k->u, p->u);
  out->v = lerp(k->v, p->v);
  const int64_t dl = ((static_cast<int64_t>(p->light) - static_cast<int64_t>(k->light)) * t) >> 16;
  out->light = static_cast<uint32_t>(static_cast<int64_t>(k->light) + (dl & ~int64_t{0x1FF}));
  out->depth = d;
  project(out->view_x, out->view_y, d, &out->screen_x, &out->screen_y);
}

// The shared scheme of both cuts: sort into visible and cut lists, draw the pieces with the
// winding flag adjusted so that they keep the parent's facing.
int32_t clip(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c, int32_t d, bool far_plane) {
  _POLY_VERTEX* v[3] = {a, b, c};
  _POLY_VERTEX* visible[3];
  _POLY_VERTEX* cut[3];
  int32_t nv = 0, nc = 0;
  bool b_visible = false;
  for (int32_t i = 0; i < 3; ++i) {
    const bool is_cut = far_plane ? v[i]->depth >= d : v[i]->depth <= d;
    if (is_cut) {
      cut[nc++] = v[i];
    } else {
      visible[nv++] = v[i];
      if (i == 1) b_visible = true;
    }
  }
  if (nc == 3) return 1;
  if (nc == 0) return 0;
  const uint8_t caller = rast_ReversedWinding;
  rast_ReversedWinding = static_cast<uint8_t>(caller ^ (b_visible ? 1 : 0));
  _POLY_VERTEX* s0 = &tri.scratch[0];
  _POLY_VERTEX* s1 = &tri.scratch[1];
  if (nc == 2) {
    cutEdge(cut[0], visible[0], d, far_plane, s0);
    cutEdge(cut[1], visible[0], d, far_plane, s1);
    tri_ShadeTriangle(visible[0], s0, s1);
  } else {
    cutEdge(cut[0], visible[1], d, far_plane, s0);
    tri_ShadeTriangle(visible[0], s0, visible[1]);
    cutEdge(cut[0], visible[0], d, far_plane, s1);
    tri_ShadeTriangle(visible[0], s1, s0);
  }
  rast_ReversedWinding = caller;
  return 2;
}

bool anyNearer(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, int32_t depth) {
  return a->depth < depth || b->depth < depth || c->depth < depth;
}

// The triangle path shared by the entries: hardware cuts, or the careful software path for
// near triangles; far clipping only where asked.
void dispatch(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c, bool far_clip) {
  if (hw3d_Active) {
    if (tri_ClipNear(a, b, c) == 0 && (!far_clip || tri_ClipFar(a, b, c) == 0)) tri_ShadeTriangle(a, b, c);
  } else if (anyNearer(a, b, c, TRI_CAREFUL_DEPTH)) {
    tri_DrawNearTriangle(a, b, c);
  } else if (!far_clip || tri_ClipFar(a, b, c) == 0) {
    tri_ShadeTriangle(a, b, c);
  }
}

void setColour(int32_t colour) {
  if (colour != -1) {
    tri.colour_override = true;
    tri.colour = static_cast<uint32_t>(colour);
  }
}

void drawTerrain(_TRI_FACE* face, int32_t colour, bool lod) {
  if (!face) return;
  _POLY_VERTEX* a = face->vertex[0];
  _POLY_VERTEX* b = face->vertex[1];
  _POLY_VERTEX* c = face->vertex[2];
  if (!a || !b || !c) return;
  if (rast_Tables.shade8) rast_SetShadeTable8(&rast_Tables.shade8->rows[0][0]);
  tri.face = face;
  setColour(colour);
  if (colour == -1) {
    a->u = face->uv[0], a->v = face->uv[1];
    b->u = face->uv[2], b->v = face->uv[3];
    c->u = face->uv[4], c->v = face->uv[5];
  }
  if (lod) tri_ApplyTextureLod(a, face);
  tri_NearPlane = TRI_TERRAIN_NEAR;
  dispatch(a, b, c, lod);
  tri.colour_override = false;
}

}  // namespace

void tri_InitFpuConstants() {
  plat_SetFloatRounding();
  constants.inverse_65536 = 1.0 / 65536.0;
  constants.inverse_128 = 1.0 / 128.0;
}

double tri_Inverse65536() { return constants.inverse_65536; }
double tri_Inverse128() { return constants.inverse_128; }

void tri_ProjectPoint(int32_t x, int32_t y, int32_t depth, int32_t* screen_x, int32_t* screen_y) {
  project(x, y, depth, screen_x, screen_y);
}

void tri_DrawTriangle(_TRI_FACE* face, int32_t colour) {
  if (!face || !face->vertex[0] || !face->vertex[1] || !face->vertex[2]) return;
  setColour(colour);
  dispatch(face->vertex[0], face->vertex[1], face->vertex[2], true);
  tri.colour_override = false;
}

void tri_DrawTexTriangleLod(_TRI_FACE* face, int32_t colour) { drawTerrain(face, colour, true); }
void tri_DrawTexTriangle(_TRI_FACE* face, int32_t colour) { drawTerrain(face, colour, false); }

void tri_SetNearPlane(int32_t depth) { tri_NearPlane = depth; }

int32_t tri_ClipNear(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c) { return clip(a, b, c, tri_NearPlane, false); }
int32_t tri_ClipFar(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c) { return clip(a, b, c, TRI_FAR_PLANE, true); }

void tri_ApplyTextureLod(_POLY_VERTEX* a, _TRI_FACE* face) {
  if (!(rast_ModeFlags & RAST_TEXTURED)) return;
  const int32_t depth = a->depth < 0 ? 0 : a->depth;
  if (depth < tri_TextureDistance) return;
  tri.colour = face->bytes[3];
  rast_ModeFlags &= ~RAST_TEXTURED;
  tri.colour_override = true;
}

namespace {

// Whether the careful path halves the edge p-q: it spans more than a sixth of its deeper end's
// depth (at least 10 ft) along any view axis, and one end lies nearer than the careful
// distance. Halving the long edges along with those whose depths disagree keeps the pieces in
// the parent's shape, as the even split into four does. The answer depends on the edge alone,
// so the two faces that share an edge halve it alike, at the same midpoint, and no piece's
// corner lies on a neighbour's whole edge (a pinhole where their edges' rounding parts). Faces
// wholly beyond the careful distance never split, so neither does an edge between two such
// corners.
bool splits(const _POLY_VERTEX* p, const _POLY_VERTEX* q) {
  if (p->depth >= TRI_CAREFUL_DEPTH && q->depth >= TRI_CAREFUL_DEPTH) return false;
  int64_t m = p->depth > q->depth ? p->depth : q->depth;
  if (m < 1) m = 1;
  int64_t threshold = (m * 0x2AAA) >> 16;
  if (threshold < 0xA000) threshold = 0xA000;
  auto beyond = [threshold](int32_t u, int32_t w) {
    const int64_t d = static_cast<int64_t>(u) - w;
    return d > threshold || -d > threshold;
  };
  return beyond(p->depth, q->depth) || beyond(p->view_x, q->view_x) || beyond(p->view_y, q->view_y);
}

// The midpoint of p-q, the same whichever end comes first: the averages of the view position,
// depth, u, v and light (arithmetic shifts), projected from the sum of the two ends (the same
// quotient; the near raise applies to the sum).
void midpoint(const _POLY_VERTEX* p, const _POLY_VERTEX* q, _POLY_VERTEX* out) {
  const int64_t sx = static_cast<int64_t>(p->view_x) + q->view_x;
  const int64_t sy = static_cast<int64_t>(p->view_y) + q->view_y;
  const int64_t sd = static_cast<int64_t>(p->depth) + q->depth;
  *out = {};
  out->view_x = static_cast<int32_t>(sx >> 1);
  out->view_y = static_cast<int32_t>(sy >> 1);
  out->depth = static_cast<int32_t>(sd >> 1);
  out->u = static_cast<int32_t>((static_cast<int64_t>(p->u) + q->u) >> 1);
  out->v = static_cast<int32_t>((static_cast<int64_t>(p->v) + q->v) >> 1);
  out->light = static_cast<uint32_t>((static_cast<uint64_t>(p->light) + q->light) >> 1);
  const int64_t depth = sd < tri_NearPlane ? tri_NearPlane : sd;
  project(sx, sy, depth, &out->screen_x, &out->screen_y);
}

}  // namespace

void tri_DrawNearTriangle(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c) {
  const int32_t near = tri_NearPlane;
  if (a->depth < near && b->depth < near && c->depth < near) return;
  const _SCREEN_VIEW& view = draw_CurrentView;
  if (a->screen_x > view.sub_x1 && b->screen_x > view.sub_x1 && c->screen_x > view.sub_x1) return;
  if (a->screen_x < view.sub_x0 && b->screen_x < view.sub_x0 && c->screen_x < view.sub_x0) return;
  if (a->screen_y > view.sub_y1 && b->screen_y > view.sub_y1 && c->screen_y > view.sub_y1) return;
  if (a->screen_y < view.sub_y0 && b->screen_y < view.sub_y0 && c->screen_y < view.sub_y0) return;

  // The edges a-b, b-c and c-a that are halved; none: the piece is drawn.
  _POLY_VERTEX* v[3] = {a, b, c};
  const bool split[3] = {splits(a, b), splits(b, c), splits(c, a)};
  const int32_t count = split[0] + split[1] + split[2];
  if (count == 0) {
    if (tri_ClipNear(a, b, c) == 0) tri_ShadeTriangle(a, b, c);
    return;
  }
  if (count == 3) {
    _POLY_VERTEX mab, mbc, mca;
    midpoint(a, b, &mab);
    midpoint(b, c, &mbc);
    midpoint(c, a, &mca);
    tri_DrawNearTriangle(a, &mab, &mca);
    tri_DrawNearTriangle(b, &mbc, &mab);
    tri_DrawNearTriangle(c, &mca, &mbc);
    tri_DrawNearTriangle(&mca, &mab, &mbc);
    return;
  }
  // The first corner p of the turn (p, q, r) such that p-q is halved and, with two halved
  // edges, r-p is the other; every piece keeps the parent's turn.
  int32_t first = 0;
  if (count == 1) {
    while (!split[first]) ++first;
  } else {
    while (split[first]) ++first;  // the whole edge q-r
    first = (first + 2) % 3;
  }
  _POLY_VERTEX* p = v[first];
  _POLY_VERTEX* q = v[(first + 1) % 3];
  _POLY_VERTEX* r = v[(first + 2) % 3];
  _POLY_VERTEX mpq, mrp;
  midpoint(p, q, &mpq);
  if (count == 1) {
    tri_DrawNearTriangle(p, &mpq, r);
    tri_DrawNearTriangle(&mpq, q, r);
    return;
  }
  midpoint(r, p, &mrp);
  tri_DrawNearTriangle(p, &mpq, &mrp);
  tri_DrawNearTriangle(&mpq, q, r);
  tri_DrawNearTriangle(&mpq, r, &mrp);
}

void tri_ShadeTriangle(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c) {
  if (anyNearer(a, b, c, tri_NearPlane)) return;
  uint32_t flags = rast_ModeFlags & ~(RAST_LIGHT_VERTEX | RAST_LIGHT_CONSTANT | RAST_FLAT_COLOUR);
  tri.saved[0] = a, tri.saved[1] = b, tri.saved[2] = c;
  const bool equal = (a->light >> 4) == (b->light >> 4) && (b->light >> 4) == (c->light >> 4);
  if (tri.colour_override) {
    if (equal) {
      rast_ConstantShade = static_cast<int32_t>(a->light >> 16);
      flags |= RAST_LIGHT_CONSTANT | RAST_FLAT_COLOUR;
    } else {
      flags |= RAST_LIGHT_VERTEX | RAST_FLAT_COLOUR;
    }
  } else if (equal) {
    rast_ConstantShade = static_cast<int32_t>(a->light >> 16);
    if (rast_ConstantShade != 16) flags |= RAST_LIGHT_CONSTANT;
  } else {
    flags |= RAST_LIGHT_VERTEX;
  }
  rast_ModeFlags = flags;
  tri_Rasterise(a, b, c);
}

void tri_Rasterise(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c) {
  const bool textured = (rast_ModeFlags & RAST_TEXTURED) != 0;
  if (!hw3d_Active) {
    uintptr_t source = tri.colour;
    if (textured) source = reinterpret_cast<uintptr_t>(tri_CurrentTexture ? tri_CurrentTexture->texels : nullptr);
    rast_PutTriangle(a, b, c, draw_CurrentView.pixels, source);
    return;
  }
  rast_ModeFlags &= ~(RAST_HW_ONLY_A | RAST_HW_ONLY_B);
  _POLY_VERTEX* v[3] = {a, b, c};
  uint32_t saved[3];
  for (int32_t i = 0; i < 3; ++i) {
    saved[i] = v[i]->light;
    const uint32_t g = (saved[i] >> 13) & 0xFF;
    v[i]->light = g | (g << 8) | (g << 16) | ((saved[i] & 0xFF) << 24);
  }
  if (textured) {
    if (tri_CurrentTexture && hw3d_Descriptor.hw3d_DrawTexturedPolygon) {
      tri_CurrentTexture->flags = (tri_CurrentTexture->flags & 0xFFFF0000u) | (rast_ModeFlags & 0xFFFFu);
      hw3d_Descriptor.hw3d_DrawTexturedPolygon(a, b, c, tri_CurrentTexture, rast_ModeFlags,
                                               static_cast<uint32_t>(rast_ConstantShade));
    }
  } else if (hw3d_Descriptor.hw3d_DrawColourPolygon) {
    const uint32_t colour = (tri.colour >> 8) | (tri.colour << 24);
    hw3d_Descriptor.hw3d_DrawColourPolygon(a, b, c, colour, rast_ModeFlags, rast_ConstantShade);
  }
  for (int32_t i = 0; i < 3; ++i) v[i]->light = saved[i];
}
