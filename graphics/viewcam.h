// The render camera of the 3-D view (position, angles, the two rotation sets, the near distance)
// and the view-space helpers that need no world object: projection and sound placement.
#pragma once
#include <cstdint>

#include "shell/fix.h"

// The camera's rotation sets: of its angles, and of the negated angles (world to view).
struct _VIEW_CAMERA_MATRIX {
  _SINCOS_SET angles;
  _SINCOS_SET world_to_view;
};

// Camera x, altitude, z in 1/4096 foot (x and z as unsigned world coordinates).
extern _FIX_VECTOR view_CameraPosition;
extern _ATTITUDE view_CameraAngles;
extern _VIEW_CAMERA_MATRIX view_CameraMatrix;
// Near distance of the current view entry (1/4096 foot).
extern int32_t view_NearPlane;

// Rebuilds both sets of view_CameraMatrix from view_CameraAngles.
void view_RebuildCameraMatrix();

// A world position relative to the camera, turned into view axes (x right, y up, z ahead).
void view_PointToViewSpace(const _FIX_VECTOR* position, _FIX_VECTOR* out);

// 256 at the camera down to 0 at 0x1000000 units (4,096 feet) and beyond.
int32_t view_SoundVolumeByDistance(uint32_t distance);
// The direction of an emitter (its position minus the camera's) in 1/256 turn: 0 ahead,
// 64 to the left, 128 behind, 192 to the right; 0 within 16 feet.
int32_t view_SoundPanFromCamera(int32_t dx, int32_t dy, int32_t dz, uint32_t distance);
