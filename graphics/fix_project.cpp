// The fixed-point projection onto the current drawing target.
#include "graphics/fix_project.h"

#include <cstdint>

#include "graphics/draw_view.h"
#include "graphics/tri.h"

void fix_Project(const _FIX_VECTOR* point, _FIX_SCREEN_POINT* out) {
  // The current drawing target's projection scale and centre, and the clipper's near plane.
  const _SCREEN_VIEW& view = draw_CurrentView;
  int64_t depth = point->z < tri_NearPlane ? tri_NearPlane : point->z;
  if (depth < 1) depth = 1;  // a near plane is always positive; never divide by zero
  int32_t q = static_cast<int32_t>((static_cast<int64_t>(view.scale) << 32) / depth);
  out->x = fix_WrapAdd(view.centre_x, static_cast<int32_t>((static_cast<int64_t>(point->x) * q) >> 25));
  out->y = fix_WrapAdd(view.centre_y, static_cast<int32_t>((-static_cast<int64_t>(point->y) * q) >> 25));
}

void fix_ProjectC(_FIX_SCREEN_POINT* out, const _FIX_VECTOR* point) { fix_Project(point, out); }
