// The cockpit camera routines: the composed look, the padlock, the cockpit entries and the eye
// point with the look transition driven by the cockpit-look camera.
#include <cmath>

#include "flight/view/cam_flight.h"
#include "flight/view/view.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/fcam.h"
#include "shell/settings.h"
#include "world/dcb.h"
#include "world/dcb_light.h"

namespace {

// Moves bit 24 into the sign bit and back, so an angle becomes the equal one within half a turn:
// 0x1F00000 gives -0x100000.
int32_t signed25(int32_t angle) { return static_cast<int32_t>(static_cast<uint32_t>(angle) << 7) >> 7; }

// The camera angles of the look turned by the object's attitude.
void compose_cockpit_angles(const DCB* object) {
  // The look turns the two axes first and the object's attitude second; swapping them would apply
  // the look in world axes. The angles are then read back from the turned axes, as adding angles
  // fails once the object is rolled.
  _FIX_VECTOR up = {0, 0x10000, 0};
  _FIX_VECTOR forward = {0, 0, 0x10000};
  _SINCOS_SET set;
  fix_SinCosSet(view_Look.yaw, view_Look.pitch, view_Look.roll, &set);
  fix_LoadRotation(&set);
  fix_RotateRollPitchYawC(&up, &up);
  fix_RotateRollPitchYawC(&forward, &forward);
  fix_SinCosSet(object->attitude.yaw, object->attitude.pitch, object->attitude.roll, &set);
  fix_LoadRotation(&set);
  fix_RotateRollPitchYawC(&up, &up);
  fix_RotateRollPitchYawC(&forward, &forward);
  fix_AxesToAngles(&forward, &up, &view_CameraAngles);
  // Brings a roll of half a turn or more to its negative equal: 0x1FF0000 becomes -0x10000.
  if (view_CameraAngles.roll >= 0x1000000) view_CameraAngles.roll -= 0x2000000;
}

void padlock_target(const DCB* object) {
  const _CLIENT_DCB* longer = dcb_Long(object);
  if (!longer || !longer->target) return;
  view_AimAtObject(longer->target);
  // The weight is a fraction of 128: 0x400000 gives 64, half of the way to the target.
  // frame_EaseCameraAngles stops just short of 0x800000, which gives 127.
  int64_t w = view_PadlockWeight >> 16;
  int64_t dy = signed25(fix_WrapSub(view_AimYaw, view_CameraAngles.yaw));
  int64_t dp = signed25(fix_WrapSub(view_AimPitch, view_CameraAngles.pitch));
  view_CameraAngles.yaw = fix_WrapAdd(view_CameraAngles.yaw, static_cast<int32_t>(dy * w / 128));
  view_CameraAngles.pitch = fix_WrapAdd(view_CameraAngles.pitch, static_cast<int32_t>(dp * w / 128));
}

// Turns an eye offset by the object's attitude and adds it to the camera position.
void add_eye_offset(const DCB* object, _FIX_VECTOR offset, bool turned) {
  if (turned) {
    _SINCOS_SET set;
    fix_SinCosSet(object->attitude.yaw, object->attitude.pitch, object->attitude.roll, &set);
    fix_LoadRotation(&set);
    fix_RotateRollPitchYawC(&offset, &offset);
  }
  view_CameraPosition.x = fix_WrapAdd(view_CameraPosition.x, offset.x);
  view_CameraPosition.y = fix_WrapAdd(view_CameraPosition.y, offset.y);
  view_CameraPosition.z = fix_WrapAdd(view_CameraPosition.z, offset.z);
}

void cockpit_entry(DCB* object) {
  // The panel number and the projection centre must be set before the call, because
  // view_CockpitEyePoint reads both.
  view_PanelNumber = 7;
  view_SetProjectionCentreY(disp_ScreenView.height * 32);
  view_CockpitCamera(object, nullptr);
}

}  // namespace

void view_CockpitCamera(DCB* object, const _VIEW_ENTRY*) {
  compose_cockpit_angles(object);
  view_CameraPosition = object->position;
  view_CockpitEyePoint(object);
  // Runs after the eye point, since the aim starts from the final camera position. A fading weight
  // stops at 7, as 7 >> 3 is 0, so a test against zero would go on holding.
  if ((view_Flags & VIEW_FREE_LOOK) && view_PadlockWeight > 8) padlock_target(object);
}

void view_CockpitPovEntry(DCB* object, const _VIEW_ENTRY*) { cockpit_entry(object); }

void view_CockpitLookPreset(DCB* object, const _VIEW_ENTRY* entry) {
  // The shift is done unsigned so that negative values are well defined; a value of 64 becomes
  // 0x400000, an eighth of a turn. frame_EaseCameraAngles moves the look there.
  view_PresetLook = {static_cast<int32_t>(static_cast<uint32_t>(entry ? entry->value : 0) << 16), 0, 0};
  cockpit_entry(object);
}

void view_CockpitPitchPreset(DCB* object, const _VIEW_ENTRY* entry) {
  view_PresetLook = {0, static_cast<int32_t>(static_cast<uint32_t>(entry ? entry->value : 0) << 16), 0};
  cockpit_entry(object);
}

void view_CockpitEyePoint(DCB* object) {
  if (!object || object != view_PlayerObject) return;
  _FIX_VECTOR p = {0, 0, 0};
  cam_CockpitPoint(view_Hooks.cockpit_model ? view_Hooks.cockpit_model() : nullptr, view_PanelNumber, &p);
  bool panel = (view_Flags & VIEW_PANEL) != 0;
  float centre = static_cast<float>(disp_ScreenView.centre_y) / 128.0f;
  int32_t light = panel ? dcb_LightCeiling : dcb_LightFloorOutside;
  _CAM* look = cam_CockpitLook;
  // World units, 4096 to the foot, become the hundredths of a foot that the look camera works in.
  _FVEC hundredths = {p.x / 4096.0f * 100.0f, p.y / 4096.0f * 100.0f, p.z / 4096.0f * 100.0f};
  if (!view_LookTransition || !look) {
    if (look) {
      // With no transition running the look camera is put on the point at once, so that a later
      // transition starts from the present eye.
      look->target.position = hundredths;
      look->eye = look->target;
      look->channel_a = {0.0f, centre, centre};
      float b = static_cast<float>(light) / 8.0f;
      look->channel_b = {0.0f, b, b};
    }
    dcb_LightFloor = light;
    add_eye_offset(object, p, !panel);
    return;
  }
  // Only the goals are set here; the centre and light used are the channels' present values, which
  // are still under way.
  look->channel_b.target = static_cast<float>(light) / 8.0f;
  look->channel_a.target = centre;
  view_SetProjectionCentreY(fcam_RoundToWorld(look->channel_a.value * 128.0f));
  _FVEC feet = {look->eye.position.x / 100.0f, look->eye.position.y / 100.0f, look->eye.position.z / 100.0f};
  _FIX_VECTOR q;
  fcam_FloatToFixed3(&feet, &q);
  look->target.position = hundredths;
  dcb_LightFloor = fcam_RoundToWorld(look->channel_b.value * 8.0f);
  // Compared after rounding to world units, so the end does not hang on float equality. The
  // remaining values then jump to their goals and the steps are zeroed.
  if (q.x == p.x && q.y == p.y && q.z == p.z) {
    view_LookTransition = 0;
    look->eye = look->target;
    look->channel_a.value = look->channel_a.target;
    look->channel_a.step = 0.0f;
    look->current.heading = look->wanted.heading;
    look->current.pitch = look->wanted.pitch;
    look->steps.heading = look->steps.pitch = 0.0f;
    look->channel_b.value = look->channel_b.target;
  }
  add_eye_offset(object, q, true);
}
