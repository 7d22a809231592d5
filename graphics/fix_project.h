// The fixed-point projection of a view-space point onto the current view, in 1/128 pixel.
#pragma once
#include "shell/fix.h"

// Projects with the current view's scale and centre; a point nearer than the clipper's near
// plane (or behind the eye) projects as if at the near plane.
void fix_Project(const _FIX_VECTOR* point, _FIX_SCREEN_POINT* out);
void fix_ProjectC(_FIX_SCREEN_POINT* out, const _FIX_VECTOR* point);
