// The bridge between world numbers and the float library: triples, frames, the render camera
// from a float frame, heights above the terrain and the free camera's placement helpers.
#pragma once
#include <cstdint>

#include "shell/fix.h"
#include "shell/fmat.h"

// The stunt-camera toggle of the developer console (0 at start).
extern uint8_t fcam_StuntCameraOn;

// Triples. Positions: x, altitude and z as unsigned values halved, then / 2048 (and back,
// doubled, so the lowest bit is 0). Vectors: signed values / 4096. Angles: x 360 / 2^25.
// Every float turned into a world value is rounded in 64 bits and keeps its low 32 bits
// (so it wraps as the world does); a value that is not a number gives 0.
void fcam_FixedToFloat3(const _FIX_VECTOR* in, _FVEC* out);      // feet
void fcam_FloatToFixed3(const _FVEC* in, _FIX_VECTOR* out);      // from feet
void fcam_FixedToMetres3(const _FIX_VECTOR* in, _FVEC* out);     // vector in metres
void fcam_MetresToFixed3(const _FVEC* in, _FIX_VECTOR* out);     // vector from metres
void fcam_PositionToMetres3(const _FIX_VECTOR* in, _FVEC* out);  // position in metres
void fcam_MetresToPosition3(const _FVEC* in, _FIX_VECTOR* out);  // position from metres
void fcam_AnglesToDegrees3(const _ATTITUDE* in, _FANGLES* out);
// Not reduced to 25 bits: -90.0 gives -0x800000.
void fcam_DegreesToAngles3(const _FANGLES* in, _ATTITUDE* out);
double fcam_AngleToDegrees(float angle);
// The rounding of every float-to-world conversion.
int32_t fcam_RoundToWorld(double value);

// Frames.
void fcam_ObjectToFloatFrame(const _FIX_VECTOR* position, const _ATTITUDE* attitude, _FFRAME* frame);
void fcam_FloatFrameToObject(const _FFRAME* frame, _FIX_VECTOR* position, _ATTITUDE* attitude);
// The render camera (position, angles and both rotation sets) from a float frame.
void fcam_SetCameraFromFrame(const _FFRAME* frame);

// Heights in metres. The point's y minus the terrain height under it in whole feet.
float fcam_HeightAboveTerrain(const _FVEC* point);
// Lifts the point to clearance c above the terrain under it; never lowers it.
void fcam_RaiseAboveTerrain(_FVEC* point, float c);
// Lifts the point until it is c above the terrain under itself and under the four points
// c away along the world axes; x and z never change.
void fcam_KeepAboveTerrain(_FVEC* point, float c);
// Moves p out along the line from q to exactly d from q when it is not farther than that.
void fcam_KeepMinDistance(_FVEC* p, const _FVEC* q, float d);

// The debug overlays' routines that the bridge calls (set at start-up; null = none).
struct _FCAM_DEBUG_HOOKS {
  // Screen x and y in pixels of a world position; false when it lies nearer than the near plane.
  bool (*project_point)(const _FIX_VECTOR* position, int32_t* x, int32_t* y);
  // A wire figure of the size around the frame's position along its axes, in a palette colour.
  void (*draw_wire_box)(const _FFRAME* frame, float size, int32_t colour);
  // A 3-D line between two points in metres, in a palette colour.
  void (*draw_line)(const _FVEC* from, const _FVEC* to, int32_t colour);
};
extern _FCAM_DEBUG_HOOKS fcam_DebugHooks;

// Pixels from the centre of the screen view to the projected position; -1 when it cannot be
// projected (behind the camera, or no projection routine).
int32_t fcam_ScreenDistanceFromCentre(const _FIX_VECTOR* position);
