// The face test shared by the terrain, object and contrail drawers.
#include "graphics/draw_view.h"
#include "graphics/terrain.h"
#include "graphics/tri.h"

namespace {

_FIX_VECTOR view_position(const _POLY_VERTEX* v) { return {v->view_x, v->view_y, v->depth}; }

int32_t classify(const _TRI_FACE* face, int32_t near) {
  const _POLY_VERTEX* a = face->vertex[0];
  const _POLY_VERTEX* b = face->vertex[1];
  const _POLY_VERTEX* c = face->vertex[2];
  // A vertex exactly at the near distance counts as in front of it.
  int32_t below = (a->depth < near) + (b->depth < near) + (c->depth < near);
  if (below == 3) return TERRAIN_FACE_HIDDEN;
  if (below > 0) {
    // Partly behind the near plane: the projection is not usable, so look at the face
    // normal against the direction from the eye.
    _FIX_VECTOR pa = view_position(a), pb = view_position(b), pc = view_position(c), n;
    fix_TriangleNormal(&pa, &pb, &pc, &n);
    // The sum is three times the face's centre; only the sign of the dot product matters, so no
    // division is needed. This path skips the window tests, so a face outside the window still
    // comes back as front or back.
    _FIX_VECTOR s = {fix_WrapAdd(fix_WrapAdd(pa.x, pb.x), pc.x), fix_WrapAdd(fix_WrapAdd(pa.y, pb.y), pc.y),
                     fix_WrapAdd(fix_WrapAdd(pa.z, pb.z), pc.z)};
    return fix_VecDot(&s, &n) >= 0 ? TERRAIN_FACE_FRONT : TERRAIN_FACE_BACK;
  }
  const _SCREEN_VIEW& view = draw_CurrentView;
  // Hidden only if all three vertices lie beyond the same edge; a face passing outside a corner
  // can still get through.
  if (a->screen_x < view.sub_x0 && b->screen_x < view.sub_x0 && c->screen_x < view.sub_x0) return TERRAIN_FACE_HIDDEN;
  if (a->screen_x > view.sub_x1 && b->screen_x > view.sub_x1 && c->screen_x > view.sub_x1) return TERRAIN_FACE_HIDDEN;
  if (a->screen_y < view.sub_y0 && b->screen_y < view.sub_y0 && c->screen_y < view.sub_y0) return TERRAIN_FACE_HIDDEN;
  if (a->screen_y > view.sub_y1 && b->screen_y > view.sub_y1 && c->screen_y > view.sub_y1) return TERRAIN_FACE_HIDDEN;
  // Dropping 4 bits keeps the products within 64 bits. Corners (100,100), (100,200), (200,100) in
  // pixels of 128 units give 0 x 0 - 800 x 800, which is negative: front. Swapping two corners
  // flips the sign.
  int64_t ea = (int64_t{a->screen_x} - b->screen_x) >> 4, eb = (int64_t{a->screen_x} - c->screen_x) >> 4;
  int64_t ec = (int64_t{a->screen_y} - b->screen_y) >> 4, ed = (int64_t{a->screen_y} - c->screen_y) >> 4;
  return ea * ed - ec * eb <= 0 ? TERRAIN_FACE_FRONT : TERRAIN_FACE_BACK;
}

}  // namespace

int32_t terrain_ClassifyTriangle(const _TRI_FACE* face) { return classify(face, tri_NearPlane); }

int32_t terrain_ClassifyTerrainTriangle(const _TRI_FACE* face) { return classify(face, TERRAIN_NEAR); }
