// Camera objects: floating-point eyes that follow a target frame with smoothing, speed limits
// and gains, the camera list and the standard cameras' parameter blocks.
#pragma once
#include <cstdint>

#include "shell/fmat.h"

// The parameter block, copied whole into a camera.
struct _CAM_PARAMS {
  int32_t behaviour;      // 0 to 6: the update and park routines
  int32_t frame_mode;     // working-frame mode 0, 1 or 2
  int32_t smoothing;      // N: frames over which a difference is worked off
  _FVEC offset;           // behaviour 3: right, up, forward (metres)
  _FANGLES turn;          // behaviour 3: heading, pitch, roll (degrees)
  float preset_distance;  // copied into the targets by cam_ResetTargets
  float preset_heading;
  float preset_pitch;
  float angle_rate_step;  // behaviour 4's angle easing acceleration
  _FVEC aim_gains;        // yaw, pitch, roll fractions applied per frame by the partial aim
  float chase_accel;      // growth limit of the chase step (behaviour 4: easing acceleration)
  float max_chase_step;   // longest eye step per frame (behaviour 4: maximum easing rate)
  float far_threshold;    // behaviour 4: beyond it the easing only accelerates
};

// A smoothed value: step, value, target.
struct _CAM_CHANNEL {
  float step;
  float value;
  float target;
};

// Distance, heading and pitch.
struct _CAM_PLACEMENT {
  float distance;
  float heading;
  float pitch;
};

struct _CAM {
  _CAM* previous;
  _CAM* next;
  int32_t index;  // position in the list from 0 at the head
  _CAM_PARAMS params;
  _FFRAME eye;
  _FFRAME target;
  _FFRAME working;         // where the eye is meant to look from, derived from the target
  float step_length;       // length of the eye's last step
  _FVEC seated_lead;       // the lead at the moment of seating
  _FVEC lead;              // the target's motion per frame, set by the owner
  _CAM_CHANNEL channel_a;  // step limit 1
  _CAM_CHANNEL channel_b;  // step limit 0.05
  _CAM_PLACEMENT wanted;   // target distance, heading, pitch
  _CAM_PLACEMENT current;  // eased values
  _CAM_PLACEMENT steps;    // their rates
};

struct _CAM_LIST {
  _CAM* head;
  _CAM* tail;
  int32_t count;
};

// State of one eased value: flag 1 caps the rate at the maximum, flag 2 enables the far threshold.
struct _CAM_EASE {
  int32_t flags;
  float* rate;
  float acceleration;
  float max_rate;
  float far_threshold;
};

extern _CAM_LIST cam_List;
// The camera that drives the view this tick, or null.
extern _CAM* cam_Current;
// The standard cameras (null outside a flight).
extern _CAM* const& cam_Outside;
void cam_SetOutside(_CAM* camera);
extern _CAM* cam_CockpitLook;
extern const _CAM_PARAMS cam_OutsideParams;
extern const _CAM_PARAMS cam_CockpitLookParams;

// The per-tick driving of the outside camera.
extern int32_t cam_AutoSpin;    // flipped by the auto-spin action
extern int32_t cam_IntroState;  // the start-of-flight sequence
extern _FVEC cam_WantedGains;   // the aim gains the outside camera moves toward
extern const _FVEC cam_IntroGains;
extern const _FVEC cam_NormalGains;
extern const _FVEC cam_GainSteps;

// Null when the record cannot be had.
_CAM* cam_Create(const _CAM_PARAMS* params);
void cam_Destroy(_CAM* camera);
void cam_Renumber();
void cam_ApplyParams(_CAM* camera, const _CAM_PARAMS* params);
void cam_ResetTargets(_CAM* camera);
// A null frame or vector zeroes the field; a null camera does nothing.
void cam_SetEyeFrame(_CAM* camera, const _FFRAME* frame);
void cam_SetTargetFrame(_CAM* camera, const _FFRAME* frame);
void cam_SetOffset(_CAM* camera, const _FVEC* lead);
// Nothing for a null camera or a behaviour outside 0 to 6.
void cam_Update(_CAM* camera);
void cam_Park(_CAM* camera);
void cam_SetCurrent(_CAM* camera);
// Keeps the eye within half the world's width of the target across the seam (x and z).
void cam_FoldEyePosition(_CAM* camera);

void cam_ComputeWorkingFrame(_CAM* camera);
void cam_ChaseWorkingFrame(_CAM* camera);
void cam_SeatAtWorkingFrame(_CAM* camera);
void cam_AimFully(_CAM* camera);
void cam_AimPartly(_CAM* camera);
void cam_AimAtTarget(_CAM* camera);
// One smoothed channel: the step toward (target - value) x 0.5 / N grows by at most k a frame.
void cam_StepChannel(float* value, float target, float* step, float k, int32_t smoothing);

float cam_EaseValue(float value, float target, const _CAM_EASE* state);
// The short way round; the result in [0, 360).
float cam_EaseAngle(float value, float target, const _CAM_EASE* state);

// The world's width in metres (2^32 units of 1/4096 foot at 3.281 feet to the metre).
constexpr double CAM_WORLD_METRES = 319590.368790003;
