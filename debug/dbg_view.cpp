// Stand-in: the debug overlays' point projection, wire box and 3-D line for the camera bridge; the developer
// console's debug overlays, still to come, will replace the box and the line with their drawing.
#include "debug/dbg_view.h"

#include "graphics/fcam.h"
#include "graphics/fix_project.h"
#include "graphics/viewcam.h"

// Cleared never; tests read it.
_DBG_WIRE_BOX_CALL dbg_LastWireBox;

bool dbg_ProjectPoint(const _FIX_VECTOR* position, int32_t* x, int32_t* y) {
  _FIX_VECTOR v;
  view_PointToViewSpace(position, &v);
  if (v.z < view_NearPlane / 128) return false;
  _FIX_SCREEN_POINT s;
  fix_Project(&v, &s);
  *x = s.x >> 7;
  *y = s.y >> 7;
  return true;
}

void dbg_DrawWireBox(const _FFRAME* frame, float size, int32_t colour) {
  dbg_LastWireBox.frame = *frame;
  dbg_LastWireBox.size = size;
  dbg_LastWireBox.colour = colour;
  ++dbg_LastWireBox.calls;
}

// Emptied by whoever reads it (tests); never by the program.
_DBG_LINE_CALL dbg_Lines[DBG_LINE_CAPACITY];
int32_t dbg_LineCount;

void dbg_DrawLine3dFloat(const _FVEC* from, const _FVEC* to, int32_t colour) {
  if (!from || !to || dbg_LineCount >= DBG_LINE_CAPACITY) return;
  dbg_Lines[dbg_LineCount++] = {*from, *to, colour};
}

_FCAM_DEBUG_HOOKS dbg_CameraHooks() {
  _FCAM_DEBUG_HOOKS h{};
  h.project_point = dbg_ProjectPoint;
  h.draw_wire_box = dbg_DrawWireBox;
  h.draw_line = dbg_DrawLine3dFloat;
  return h;
}
