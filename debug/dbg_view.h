// Stand-in: the debug overlays' point projection, wire box and 3-D line for the camera bridge; the developer
// console's debug overlays, still to come, will replace the box and the line with their drawing.
#pragma once
#include <cstdint>

#include "graphics/fcam.h"
#include "shell/fix.h"
#include "shell/fvec.h"

// Screen x and y in pixels of a world position seen by the current camera; false when its view
// depth is below view_NearPlane / 128.
bool dbg_ProjectPoint(const _FIX_VECTOR* position, int32_t* x, int32_t* y);
// A wire figure around the frame's position (records the call; draws nothing yet).
void dbg_DrawWireBox(const _FFRAME* frame, float size, int32_t colour);
// The last wire box asked for and the number of calls.
struct _DBG_WIRE_BOX_CALL {
  _FFRAME frame;
  float size;
  int32_t colour;
  int32_t calls;
};
extern _DBG_WIRE_BOX_CALL dbg_LastWireBox;
// A 3-D line between two points in metres in a palette colour (records the call; draws nothing yet).
void dbg_DrawLine3dFloat(const _FVEC* from, const _FVEC* to, int32_t colour);
struct _DBG_LINE_CALL {
  _FVEC from, to;
  int32_t colour;
};
// The lines asked for since the list was last emptied (the oldest kept once it is full), and their number.
constexpr int32_t DBG_LINE_CAPACITY = 64;
extern _DBG_LINE_CALL dbg_Lines[DBG_LINE_CAPACITY];
extern int32_t dbg_LineCount;
// The point projection, the wire box and the line for the camera bridge (fcam_DebugHooks).
_FCAM_DEBUG_HOOKS dbg_CameraHooks();
