// The render camera's state and the view-space helpers that read it.
#include "graphics/viewcam.h"

// Rewritten every tick by the camera routine of the current view, or by the free camera.
_FIX_VECTOR view_CameraPosition;
_ATTITUDE view_CameraAngles;
_VIEW_CAMERA_MATRIX view_CameraMatrix;
// Set by every view selection from the new entry.
int32_t view_NearPlane = 0x4000;

void view_RebuildCameraMatrix() {
  const _ATTITUDE& a = view_CameraAngles;
  fix_SinCosSet(a.yaw, a.pitch, a.roll, &view_CameraMatrix.angles);
  fix_SinCosSet(fix_WrapNeg(a.yaw), fix_WrapNeg(a.pitch), fix_WrapNeg(a.roll), &view_CameraMatrix.world_to_view);
}

void view_PointToViewSpace(const _FIX_VECTOR* position, _FIX_VECTOR* out) {
  _FIX_VECTOR relative;
  fix_VecWrapSub(position, &view_CameraPosition, &relative);
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  fix_RotateYawPitchRollC(out, &relative);
}

int32_t view_SoundVolumeByDistance(uint32_t distance) {
  uint32_t k = distance >> 15;
  if (k > 512) k = 512;
  return static_cast<int32_t>(((512 - k) * 512) >> 10);
}

int32_t view_SoundPanFromCamera(int32_t dx, int32_t dy, int32_t dz, uint32_t distance) {
  if (distance < 0x10000) return 0;
  _FIX_VECTOR v = {dx >> 3, dy >> 3, dz >> 3};
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  fix_RotateYawPitchRollC(&v, &v);
  return fix_Atan2(v.x, fix_WrapNeg(v.z)) >> 17;
}
