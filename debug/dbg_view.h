// Stand-in: the debug overlays' point projection and wire box for the camera bridge; the developer console's debug
// overlays (a later issue) replace the wire box with their drawing.
#pragma once
#include <cstdint>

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
// Hands both to the camera bridge (start-up).
void dbg_InstallCameraHooks();
