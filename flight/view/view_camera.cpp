// The outside camera routines of the view slots: chase, orbit, tower and target cameras, with
// the aim at an object and the ground clearance they share.
#include <algorithm>

#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/terrain.h"
#include "world/dcb.h"

namespace {

// dx, dz of the camera from a position, halved (wrapping differences, arithmetic shifts).
int32_t half_difference(int32_t camera, int32_t object) { return fix_WrapSub(camera, object) >> 1; }

// Steps 4 to 6 of the chase: the point behind the object by the look angles and distance.
void place_behind(const DCB* object) {
  // The index is 512 steps to a turn, and the mask folds negative angles: a of -0x800000 gives
  // -128 & 0x1FF = 384. The cosine is read 128 entries on, so the table must reach index 639.
  int32_t a = fix_WrapSub(view_Look.yaw, object->attitude.yaw);
  int32_t i = (a >> 16) & 0x1FF;
  int64_t s = _SINE_TABLE[i];
  int64_t c = _SINE_TABLE[i + 128];
  int32_t b = static_cast<int32_t>((c * view_Look.pitch + s * view_Look.roll) >> 16);
  int32_t e = static_cast<int32_t>((c * view_Look.roll - s * view_Look.pitch) >> 16);
  _SINCOS_SET set;
  fix_SinCosSet(fix_WrapNeg(a), fix_WrapNeg(b), fix_WrapNeg(e), &set);
  fix_LoadRotation(&set);
  _FIX_VECTOR back = {0, 0, fix_WrapNeg(view_Look.distance)};
  _FIX_VECTOR p;
  fix_RotateYawPitchRollC(&p, &back);
  view_CameraPosition.x = fix_WrapAdd(p.x, object->position.x);
  view_CameraPosition.z = fix_WrapAdd(p.z, object->position.z);
  int32_t altitude = fix_WrapAdd(p.y, object->position.y);
  // view_FirstFrameDone makes the first frame of a view jump to the height; x and z follow without
  // lag on each call.
  if (!view_FirstFrameDone) {
    view_CameraPosition.y = altitude;
    view_FirstFrameDone = 1;
  } else {
    // The shift rounds down, so a camera up to 7 units too low stays there, while one too high
    // comes down all the way.
    view_CameraPosition.y = fix_WrapAdd(view_CameraPosition.y, fix_WrapSub(altitude, view_CameraPosition.y) >> 3);
  }
}

void aim_level(const DCB* object) {
  view_AimAtObject(object);
  view_CameraAngles = {view_AimYaw, view_AimPitch, 0};
}

// The aim comes last because it must start from the position after the ground clearance has raised
// it. The limited distance goes back into view_Look, and the upper limit wins over a larger model
// size.
void chase(DCB* object) {
  view_ClearCockpitMarks();
  int64_t distance = std::max<int64_t>(view_Look.distance, dcb_ModelSize(object));
  view_Look.distance = static_cast<int32_t>(std::min<int64_t>(distance, 0x680000));
  view_SetProjectionCentreY(disp_ScreenView.height * 64);
  place_behind(object);
  view_KeepCameraAboveGround();
  aim_level(object);
}

}  // namespace

void view_SetProjectionCentreY(int32_t centre_y) {
  disp_ScreenView.centre_y = centre_y;
  draw_SetCurrentView(&disp_ScreenView);
}

void view_ClearCockpitMarks() {
  if (view_Hooks.clear_display_marks) view_Hooks.clear_display_marks();
}

// Halving both differences leaves their angle unchanged. The level distance is estimated as the
// larger side plus half the smaller: sides of 400 and 300 give 550, where the true length is 500.
void view_AimAtObject(const DCB* object) {
  int32_t dx = half_difference(view_CameraPosition.x, object->position.x);
  int32_t dz = half_difference(view_CameraPosition.z, object->position.z);
  view_AimYaw = fix_Atan2(dx, dz);
  int64_t ax = dx < 0 ? -int64_t{dx} : dx;
  int64_t az = dz < 0 ? -int64_t{dz} : dz;
  int64_t h = std::max(ax, az) + std::min(ax, az) / 2;
  // Halved like dx and dz, so that rise and distance stay on one scale.
  int32_t rise = fix_WrapSub(object->position.y, view_CameraPosition.y) >> 1;
  view_AimPitch = fix_WrapNeg(fix_Atan2(rise, static_cast<int32_t>(-std::min<int64_t>(h, INT32_MAX))));
}

// Raises the camera and never lowers it. The corner test is a shortcut that spares the
// terrain_Height call, and the 64-bit clearance keeps the sums from overflowing.
void view_KeepCameraAboveGround() {
  int64_t c = view_GroundClearance;
  if (terrain_MaxCornerHeight(&view_CameraPosition) + c < view_CameraPosition.y) return;
  int64_t ground = terrain_Height(&view_CameraPosition) + c;
  if (ground >= view_CameraPosition.y)
    view_CameraPosition.y = static_cast<int32_t>(std::min<int64_t>(ground, INT32_MAX));
}

void view_ChaseCamera(DCB* object, const _VIEW_ENTRY*) { chase(object); }

void view_ChaseCameraNear(DCB* object, const _VIEW_ENTRY*) {
  // chase reads the clearance from this shared variable, so it must be put back afterwards or the
  // other cameras would inherit it.
  view_GroundClearance = VIEW_CLEARANCE_NEAR;
  chase(object);
  view_GroundClearance = VIEW_CLEARANCE;
}

void view_ChaseCameraFar(DCB* object, const _VIEW_ENTRY*) {
  view_GroundClearance = VIEW_CLEARANCE_FAR;
  chase(object);
  view_GroundClearance = VIEW_CLEARANCE;
}

void view_OrbitObjectC(DCB* object) {
  if (!object) return;
  place_behind(object);
  aim_level(object);
}

void view_TowerCamera(DCB* object, const _VIEW_ENTRY*) {
  view_SetProjectionCentreY(disp_ScreenView.height * 64);
  view_ClearCockpitMarks();
  if (!view_FirstFrameDone) {
    view_FirstFrameDone = 1;
    // 2,400 feet ahead, a little to the side of and below the object's heading.
    _SINCOS_SET set;
    // 0x30000 is 3 of the 512 steps of a turn, about 2.1 degrees, or some 88 feet over the 2,400.
    fix_SinCosSet(fix_WrapSub(object->attitude.yaw, 0x30000), fix_WrapSub(object->attitude.pitch, 0x30000),
                  object->attitude.roll, &set);
    fix_LoadRotation(&set);
    _FIX_VECTOR ahead = {0, 0, 0x960000};
    _FIX_VECTOR p;
    fix_RotateRollPitchYawC(&p, &ahead);
    view_CameraPosition = {fix_WrapAdd(p.x, object->position.x), fix_WrapAdd(p.y, object->position.y),
                           fix_WrapAdd(p.z, object->position.z)};
  }
  aim_level(object);
  _FIX_VECTOR d;
  fix_VecWrapSub(&view_CameraPosition, &object->position, &d);
  // Clearing the flag places the camera anew on the next call; this frame is still seen from the
  // old spot.
  if (fix_VecLengthFast(&d) > 0xBB8000) view_FirstFrameDone = 0;
  view_KeepCameraAboveGround();
}

void view_TargetCamera(DCB* object, const _VIEW_ENTRY*) {
  view_CameraPosition = object->position;
  view_KeepCameraAboveGround();
  const _CLIENT_DCB* longer = dcb_Long(object);
  // Without a target the camera angles keep their last values.
  if (longer && longer->target) aim_level(longer->target);
}
