// The standard cameras of a flight, the cockpit camera points, the per-tick drive with the
// start-of-flight sequence, and the free camera.
#include "flight/view/cam_flight.h"

#include "flight/view/view.h"
#include "graphics/fcam.h"
#include "shell/util.h"
#include "world/dcb.h"
#include "world/pak.h"
#include "world/pib.h"

// Runs the outside and cockpit-look cameras of a flight and looks up cockpit points in the model.
// cam_DriveTick is the centre: it eases the look, steps the intro, moves the aim gains, gives the
// outside camera its target and lead, updates both cameras and last lets the free camera place the
// render camera from the result. The steps share cam_Outside, which is null once
// cam_FreeStandardCameras has run. cam_BeginIntro only sets the state that later ticks work
// through.
const char* const cam_HotspotNames[22] = {
    "Camera POV",
    "Camera Hud",
    "Camera Panel Upper Left",
    "Camera Panel Upper Center",
    "Camera Panel Upper Right",
    "Camera Panel Center Left",
    "Camera Panel Center Center",
    "Camera Panel Center Right",
    "Camera Panel Lower Left",
    "Camera Panel Lower Center",
    "Camera Panel Lower Right",
    "Camera Hand Left",
    "Camera Hand Right",
    "Camera Lap",
    "Camera Over Shoulder Left",
    "Camera Over Shoulder Right",
    "Camera Over Hud",
    "Camera Up",
    "Camera Left",
    "Camera Right",
    "Camera Hand Left",
    "Camera Hand Right",
};
// Panel 1 gives entry 2, Camera Panel Upper Left, and panel 7 gives entry 0, Camera POV; panel 0
// has no point.
const int32_t cam_PanelHotspots[11] = {-1, 2, 4, 5, 6, 7, 9, 0, 1, 20, 21};

namespace {

constexpr uint32_t kPositionOnlyModes = 0x4 | 0x2 | 0x8;

// A state machine stepped once a tick: 1 places the eye, 2 waits for it to come near the aircraft,
// 3 and above count down a turn, 0 is idle. Without a camera or an aircraft frame the state simply
// waits.
void intro_step(const _CAM_TICK* tick) {
  _CAM* c = cam_Outside;
  if (!c || !tick->aircraft_frame) return;
  if (cam_IntroState == 1) {
    c->target = *tick->aircraft_frame;
    c->eye = c->target;
    fmat_FrameMoveForward(&c->eye, 0.0f);
    fmat_FrameMoveLeft(&c->eye, 500.0f);
    fmat_FrameMoveUp(&c->eye, 10.0f);
    c->step_length = 0.0f;
    c->wanted.heading = util_NormalizeDegrees(c->wanted.heading - 180.0f);
    cam_WantedGains = cam_IntroGains;
    if (tick->set_canopy) tick->set_canopy(1);
    cam_IntroState = 2;
  } else if (cam_IntroState == 2) {
    if (fvec_Distance(&c->eye.position, &tick->aircraft_frame->position) <= 35.0f) {
      // Counting from 93, the states 92 down to 3 each turn the heading by 2 degrees: 90 ticks,
      // 180 degrees, which completes the half turn made in state 1. The next tick reaches 2 and
      // resets to 0 at once, so the waiting state is not entered again.
      cam_IntroState = 93;
      if (tick->set_canopy) tick->set_canopy(0);
    }
  } else if (cam_IntroState >= 3) {
    --cam_IntroState;
    if (cam_IntroState > 2) {
      c->wanted.heading = util_NormalizeDegrees(c->wanted.heading - 2.0f);
    } else {
      cam_IntroState = 0;
      cam_WantedGains = cam_NormalGains;
      if (tick->set_canopy) tick->set_canopy(0);
    }
  }
}

float approach(float value, float wanted, float step) {
  // Stops at the wanted value instead of passing it: from 1.0 toward 2.5 in steps of 1.0 it gives
  // 2.0, then 2.5.
  if (value < wanted) return value + step < wanted ? value + step : wanted;
  return value - step > wanted ? value - step : wanted;
}

void follow_subject(const _CAM_TICK* tick) {
  _CAM* c = cam_Outside;
  if (!c) return;
  _FFRAME target;
  _FVEC lead = {0, 0, 0};
  // The seat takes over from the aircraft as soon as there is one. With neither, the camera keeps
  // its last target and lead.
  if (tick->ejection_seat) {
    fcam_ObjectToFloatFrame(&tick->ejection_seat->position, &tick->ejection_seat->attitude, &target);
    const _CLIENT_DCB* seat = dcb_Long(tick->ejection_seat);
    if (seat) fcam_FixedToMetres3(&seat->displacement, &lead);
  } else if (tick->aircraft_frame) {
    target = *tick->aircraft_frame;
    if (tick->aircraft_velocity) lead = *tick->aircraft_velocity;
    // With one of these modes, or with bit 0x1 clear, the camera follows the position only: the
    // target loses its attitude, so the aircraft's turning does not swing the camera.
    if ((tick->mode_flags & kPositionOnlyModes) || !(tick->mode_flags & 0x1)) fmat_Identity(&target.orientation);
  } else {
    return;
  }
  if (tick->paused) lead = {0, 0, 0};
  cam_SetTargetFrame(c, &target);
  cam_SetOffset(c, &lead);
}

void place_free_camera(float min_distance, bool probes) {
  _CAM* c = cam_Outside;
  cam_SetCurrent(c);
  // Distance first, ground last, so the terrain correction has the final word on the eye's height.
  // cam_Outside must exist here; the caller checks it.
  fcam_KeepMinDistance(&c->eye.position, &c->target.position, min_distance);
  if (probes) {
    fcam_KeepAboveTerrain(&c->eye.position, 10.0f);
  } else {
    fcam_RaiseAboveTerrain(&c->eye.position, 10.0f);
  }
  fcam_SetCameraFromFrame(&c->eye);
}

}  // namespace

int32_t cam_CockpitPoint(const _PAK_HEADER* model, int32_t panel, _FIX_VECTOR* out) {
  if (!out) return -1;
  *out = {0, 0, 0};
  // The range test must come before the table lookup. Failures from here on return -1 with the
  // point still zero, since it is filled only on success.
  if (!model || panel < 0 || panel > 10 || cam_PanelHotspots[panel] < 0) return -1;
  _PAK_INFO_DETAIL* detail = pak_FindInfoEntry(model->part_info, 0);
  if (!detail) return -1;
  _PAK_INFO_LINK* link = pak_FindInfoPart(detail, cam_HotspotNames[cam_PanelHotspots[panel]]);
  if (!link) return -1;
  _FIX_VECTOR point;
  if (pak_GetPartPoint(model, 0, link->part_index, &point) != 0) return -1;
  *out = point;
  return 0;
}

void cam_CreateStandardCameras(const _FFRAME* aircraft_frame) {
  cam_SetOutside(cam_Create(&cam_OutsideParams));
  if (cam_Outside) {
    cam_SetTargetFrame(cam_Outside, aircraft_frame);
    cam_ComputeWorkingFrame(cam_Outside);
    // Starts the eye at its computed place instead of letting it travel there.
    cam_Outside->eye = cam_Outside->working;
  }
  cam_CockpitLook = cam_Create(&cam_CockpitLookParams);
  view_LookTransition = 0;
}

void cam_FreeStandardCameras() {
  cam_Destroy(cam_Outside);
  cam_Destroy(cam_CockpitLook);
  cam_SetOutside(nullptr);
  cam_CockpitLook = nullptr;
  view_LookTransition = 0;
}

void cam_ResetOutsideCamera(const _FIX_VECTOR* position, const _ATTITUDE* attitude) {
  if (!cam_Outside) return;
  fcam_ObjectToFloatFrame(position, attitude, &cam_Outside->target);
  cam_Outside->step_length = 0.0f;
  cam_ResetTargets(cam_Outside);
  cam_Park(cam_Outside);
}

void cam_ResetLevelCameras() {
  for (_VIEW_SLOT* slot : view_Slots) {
    if (!slot) continue;
    slot->yaw = -0x280000;
    slot->pitch = 0x140000;
    slot->roll = 0;
    slot->distance = 0x50000;
  }
  if (view_PlayerObject) cam_ResetOutsideCamera(&view_PlayerObject->position, &view_PlayerObject->attitude);
}

void cam_BeginIntro() {
  if (cam_Outside) cam_Outside->step_length = 0.0f;
  cam_WantedGains = cam_IntroGains;
  cam_IntroState = 1;
}

void cam_DriveTick(const _CAM_TICK* tick) {
  // 1. Auto-spin.
  if (cam_AutoSpin || tick->ejection_seat) {
    if (view_Slot && view_Slot == view_Slots[VIEW_KIND_FOLLOW]) view_Look.yaw = fix_WrapSub(view_Look.yaw, 0x8000);
    if (cam_Outside) cam_Outside->wanted.heading = util_NormalizeDegrees(cam_Outside->wanted.heading + 0.5f);
  }
  // 2. The look easing, then the view's own camera routine.
  frame_EaseCameraAngles(tick->input_flags, tick->on_ground, tick->yaw_rate);
  view_UpdateCamera();
  // 3. The start-of-flight sequence.
  intro_step(tick);
  // 4. The aim gains move toward the wanted ones.
  if (cam_Outside) {
    // A reference into the camera's own parameters, so the easing already counts in the update
    // below. It follows the intro, which may have just changed the wanted gains.
    _FVEC& g = cam_Outside->params.aim_gains;
    g.x = approach(g.x, cam_WantedGains.x, cam_GainSteps.x);
    g.y = approach(g.y, cam_WantedGains.y, cam_GainSteps.y);
    g.z = approach(g.z, cam_WantedGains.z, cam_GainSteps.z);
  }
  // 5 and 6. The target frame and the lead.
  follow_subject(tick);
  // 7. Both cameras follow.
  cam_FoldEyePosition(cam_Outside);
  // Must follow the target and lead set above, or the camera would trail them by a tick.
  cam_Update(cam_Outside);
  cam_Update(cam_CockpitLook);
  // 8. The free camera.
  fcam_FreeCameraDrive();
}

void fcam_FreeCameraDrive() {
  // Without an outside camera the stunt camera has nothing to drive the view with.
  if (!fcam_StuntCameraOn || !cam_Outside || !view_Slot) {
    cam_SetCurrent(nullptr);
    return;
  }
  // The eye keeps at least 16.0 from the target in the follow view and 5.0 in the seat's view; in
  // other views no camera is left current.
  if (view_Slot == view_Slots[VIEW_KIND_FOLLOW]) {
    place_free_camera(16.0f, true);
  } else if (view_Slot == view_Slots[VIEW_KIND_EJECTION]) {
    place_free_camera(5.0f, false);
  } else {
    cam_SetCurrent(nullptr);
  }
}

void fcam_DrawObjectBox(const DCB* object, float half_size, int32_t colour) {
  if (!object || !fcam_DebugHooks.draw_wire_box) return;
  _FFRAME frame;
  fcam_ObjectToFloatFrame(&object->position, &object->attitude, &frame);
  fcam_DebugHooks.draw_wire_box(&frame, half_size, colour);
}
