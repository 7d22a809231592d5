// Camera objects: the list, the seven behaviours, working frame, chase, aim, smoothed channels,
// eased placement and the fold across the world's seam.
#include "graphics/cam.h"

#include <cmath>

#include "shell/emem.h"
#include "shell/util.h"

// Cameras live from cam_Create to cam_Destroy; the list and the pointers below are theirs.
_CAM_LIST cam_List = {nullptr, nullptr, 0};
_CAM* cam_Current = nullptr;
namespace {
// The outside camera; made at the flight's start, null outside a flight.
_CAM* g_outside = nullptr;
}  // namespace
// Other files can read this pointer but not assign it. It changes only through cam_SetOutside or
// when cam_Destroy clears it.
_CAM* const& cam_Outside = g_outside;
// Only the pointer changes: a camera replaced here stays in cam_List until cam_Destroy is called
// for it.
void cam_SetOutside(_CAM* camera) { g_outside = camera; }
_CAM* cam_CockpitLook = nullptr;

// The per-tick drive's words; the flight start and the input actions set them.
int32_t cam_AutoSpin = 0;
int32_t cam_IntroState = 0;
// Starts equal to cam_NormalGains; unlike the constants below, it may be changed at run time.
_FVEC cam_WantedGains = {0.15f, 0.1f, 0.05f};
const _FVEC cam_IntroGains = {1.0f, 1.0f, 1.0f};
const _FVEC cam_NormalGains = {0.15f, 0.1f, 0.05f};
const _FVEC cam_GainSteps = {0.01f, 0.01f, 0.01f};

// Behaviour 5 with frame mode 0 and N = 20. From rest the chase step grows by 0.05 m a frame, so
// it takes 640 frames to reach the 32 m maximum.
const _CAM_PARAMS cam_OutsideParams = {
    5, 0, 20, {0, 0, 0}, {0, 0, 0}, 22.0f, 0.0f, 10.0f, 0.1f, {0.15f, 0.1f, 0.05f}, 0.05f, 32.0f, 50.0f};
const _CAM_PARAMS cam_CockpitLookParams = {6,    0,    10,        {0, 0, 0}, {0, 0, 0}, 0.0f, 0.0f,
                                           0.0f, 0.0f, {0, 0, 0}, 0.2f,      32.0f,     50.0f};

namespace {

constexpr float kWorldMetres = static_cast<float>(CAM_WORLD_METRES);
constexpr float kHalfWorldMetres = 159795.18f;

void behaviour_target(_CAM* c) { c->eye = c->target; }

void behaviour_offset(_CAM* c) {
  // The moves come before the turns, so the offset is measured along the target's own axes and the
  // turn changes only where the eye looks, not where it sits.
  c->eye = c->target;
  fmat_FrameMoveRight(&c->eye, c->params.offset.x);
  fmat_FrameMoveUp(&c->eye, c->params.offset.y);
  fmat_FrameMoveForward(&c->eye, c->params.offset.z);
  fmat_RotateAboutUp(&c->eye.orientation, c->params.turn.yaw);
  fmat_RotateAboutRightNeg(&c->eye.orientation, c->params.turn.pitch);
  fmat_RotateAboutForward(&c->eye.orientation, c->params.turn.roll);
}

void place_eased(_CAM* c) {
  // The working frame uses the wanted values while the eye below is placed from the current ones,
  // so the two differ until the easing has arrived.
  cam_ComputeWorkingFrame(c);
  c->eye = c->target;
  fmat_RotateAboutUp(&c->eye.orientation, c->current.heading);
  fmat_RotateAboutRight(&c->eye.orientation, c->current.pitch);
  // The move back comes last because it runs along the axis that the heading and pitch have just
  // turned; done earlier, the eye would not orbit the target.
  fmat_FrameMoveBack(&c->eye, c->current.distance);
}

void behaviour_ease(_CAM* c) {
  const _CAM_PARAMS& p = c->params;
  // Flags 3 turn on both the rate cap and the far threshold. The rate is passed by pointer, so
  // steps.distance carries the speed over to the next frame.
  _CAM_EASE distance = {3, &c->steps.distance, p.chase_accel, p.max_chase_step, p.far_threshold};
  c->current.distance = cam_EaseValue(c->current.distance, c->wanted.distance, &distance);
  // Flags 0 leave the maximum and the threshold unread, which is why both are zero for the angles.
  _CAM_EASE heading = {0, &c->steps.heading, p.angle_rate_step, 0, 0};
  c->current.heading = cam_EaseAngle(c->current.heading, c->wanted.heading, &heading);
  _CAM_EASE pitch = {0, &c->steps.pitch, p.angle_rate_step, 0, 0};
  c->current.pitch = cam_EaseAngle(c->current.pitch, c->wanted.pitch, &pitch);
  place_eased(c);
}

void park_ease(_CAM* c) {
  // Parking skips the easing by making the current values the wanted ones. The rates in steps are
  // left as they were.
  c->current = c->wanted;
  place_eased(c);
}

void update_chase(_CAM* c) {
  // The order matters: the chase needs this frame's working position, and the aim must be measured
  // from the eye's new position.
  cam_ComputeWorkingFrame(c);
  cam_ChaseWorkingFrame(c);
  cam_AimPartly(c);
}

void park_chase(_CAM* c) {
  cam_ComputeWorkingFrame(c);
  cam_SeatAtWorkingFrame(c);
  cam_AimFully(c);
}

void update_animator(_CAM* c) {
  cam_ComputeWorkingFrame(c);
  // The chase moves only the eye's position, so under this behaviour the orientation stays as
  // parking or cam_SetEyeFrame left it.
  cam_ChaseWorkingFrame(c);
  int32_t n = c->params.smoothing;
  // The channels are stepped after the eye and do not steer it here, since the working frame is
  // built from the wanted heading and pitch.
  cam_StepChannel(&c->channel_a.value, c->channel_a.target, &c->channel_a.step, 1.0f, n);
  cam_StepChannel(&c->current.pitch, c->wanted.pitch, &c->steps.pitch, 2.0f, n);
  cam_StepChannel(&c->current.heading, c->wanted.heading, &c->steps.heading, 2.0f, n);
  cam_StepChannel(&c->channel_b.value, c->channel_b.target, &c->channel_b.step, 0.05f, n);
}

void park_animator(_CAM* c) {
  cam_ComputeWorkingFrame(c);
  cam_SeatAtWorkingFrame(c);
}

struct _CAM_BEHAVIOUR {
  void (*update)(_CAM* camera);  // one frame of following; null = nothing
  void (*park)(_CAM* camera);    // placed at once; null = nothing
};

const _CAM_BEHAVIOUR kBehaviours[7] = {
    {nullptr, nullptr},                    // 0: still
    {cam_AimAtTarget, cam_AimAtTarget},    // 1: turns to face the target
    {behaviour_target, behaviour_target},  // 2: sits on the target
    {behaviour_offset, behaviour_offset},  // 3: a fixed offset and turn from the target
    {behaviour_ease, park_ease},           // 4: eased distance, heading and pitch
    {update_chase, park_chase},            // 5: chases the working frame and aims partly
    {update_animator, park_animator},      // 6: chases and eases the four channels
};

const _CAM_BEHAVIOUR* behaviour_of(const _CAM* camera) {
  // The range test guards the table index. Null makes cam_Update and cam_Park do nothing.
  if (!camera || camera->params.behaviour < 0 || camera->params.behaviour > 6) return nullptr;
  return &kBehaviours[camera->params.behaviour];
}

// Steps 2 to 5 of the easing, from v toward `arrival` over dist in the given direction.
float ease_core(float v, float arrival, float dist, float direction, const _CAM_EASE* s) {
  float& rate = *s->rate;
  // The rate stops at zero when slowing, so the direction comes only from the argument and never
  // from a negative rate.
  auto slow = [&] { rate = std::fmax(rate - s->acceleration, 0.0f); };
  auto speed_up = [&] {
    rate += s->acceleration;
    if ((s->flags & 1) && rate > s->max_rate) rate = s->max_rate;
  };
  // Less than one acceleration away the value lands exactly on the arrival, which ends the
  // approach without hunting around it.
  if (dist < s->acceleration) {
    slow();
    return arrival;
  }
  // A full step would overshoot, so half a step is taken with the rate already lowered: rate 2,
  // acceleration 0.5 and 1.5 left gives a move of 0.75.
  if (rate > dist) {
    slow();
    return v + direction * rate * 0.5f;
  }
  // Beyond the threshold the value is returned unmoved and only the rate builds up, ready for when
  // the target comes within range.
  if ((s->flags & 2) && dist > s->far_threshold) {
    speed_up();
    return v;
  }
  // Speeds up only while the stopping distance at the present rate is shorter than what is left;
  // otherwise it brakes. The step below uses the rate just changed.
  if (util_StoppingDistance(rate, s->acceleration) < dist) {
    speed_up();
  } else {
    slow();
  }
  return v + direction * rate;
}

float fold(float eye, float target) {
  // With the target at 1000 and the eye at 201000, d is 200000, more than half the world, so the
  // eye becomes about -118590. At most one world width is shifted per call.
  float d = eye - target;
  if (d > kHalfWorldMetres) return eye - kWorldMetres;
  if (d < -kHalfWorldMetres) return eye + kWorldMetres;
  return eye;
}

}  // namespace

_CAM* cam_Create(const _CAM_PARAMS* params) {
  _CAM* c = static_cast<_CAM*>(emem_Alloc("_CAM", sizeof(_CAM)));
  if (!c) return nullptr;
  // Zeroing matters beyond the links: with null params, cam_ApplyParams returns early and the
  // camera stays at behaviour 0, which never moves it.
  emem_Zero(c, sizeof(_CAM));
  c->previous = cam_List.tail;
  if (cam_List.tail) {
    cam_List.tail->next = c;
  } else {
    cam_List.head = c;
  }
  cam_List.tail = c;
  ++cam_List.count;
  // Numbers the whole list again, which also closes gaps left by cam_Destroy, since that does not
  // renumber.
  cam_Renumber();
  cam_ApplyParams(c, params);
  return c;
}

void cam_Destroy(_CAM* camera) {
  if (!camera) return;
  // The shared pointers are cleared before the record is freed, so none of them is left pointing
  // at released memory.
  if (cam_Current == camera) cam_Current = nullptr;
  // The standard pointers never outlive their camera.
  if (cam_Outside == camera) g_outside = nullptr;
  if (cam_CockpitLook == camera) cam_CockpitLook = nullptr;
  if (camera->previous) {
    camera->previous->next = camera->next;
  } else {
    cam_List.head = camera->next;
  }
  if (camera->next) {
    camera->next->previous = camera->previous;
  } else {
    cam_List.tail = camera->previous;
  }
  --cam_List.count;
  emem_Free(camera);
}

void cam_Renumber() {
  int32_t i = 0;
  for (_CAM* c = cam_List.head; c; c = c->next) c->index = i++;
}

void cam_ApplyParams(_CAM* camera, const _CAM_PARAMS* params) {
  if (!camera || !params) return;
  camera->params = *params;
  // The targets must be reset before the copy below, so that current starts at the new presets and
  // no easing is pending. Eye, target, channels and step_length are kept.
  cam_ResetTargets(camera);
  camera->current = camera->wanted;
  camera->steps = {0, 0, 0};
}

void cam_ResetTargets(_CAM* camera) {
  if (!camera) return;
  camera->wanted = {camera->params.preset_distance, camera->params.preset_heading, camera->params.preset_pitch};
}

void cam_SetEyeFrame(_CAM* camera, const _FFRAME* frame) {
  if (!camera) return;
  if (frame) {
    camera->eye = *frame;
  } else {
    camera->eye = {};
  }
}

void cam_SetTargetFrame(_CAM* camera, const _FFRAME* frame) {
  if (!camera) return;
  if (frame) {
    camera->target = *frame;
  } else {
    camera->target = {};
  }
}

void cam_SetOffset(_CAM* camera, const _FVEC* lead) {
  if (!camera) return;
  if (lead) {
    camera->lead = *lead;
  } else {
    camera->lead = {0, 0, 0};
  }
}

void cam_Update(_CAM* camera) {
  const _CAM_BEHAVIOUR* b = behaviour_of(camera);
  if (b && b->update) b->update(camera);
}

void cam_Park(_CAM* camera) {
  const _CAM_BEHAVIOUR* b = behaviour_of(camera);
  if (b && b->park) b->park(camera);
}

void cam_SetCurrent(_CAM* camera) { cam_Current = camera; }

void cam_FoldEyePosition(_CAM* camera) {
  if (!camera) return;
  camera->eye.position.x = fold(camera->eye.position.x, camera->target.position.x);
  camera->eye.position.z = fold(camera->eye.position.z, camera->target.position.z);
}

void cam_ComputeWorkingFrame(_CAM* camera) {
  // The camera must not be null here or in the chase, seat and aim routines below; unlike the
  // setters they do not test for it.
  _FFRAME& w = camera->working;
  const _FFRAME& t = camera->target;
  switch (camera->params.frame_mode) {
    case 2:
      w.position = t.position;
      fmat_Identity(&w.orientation);
      break;
    case 1: {
      // Heading only: the target's pitch and roll are left out, so the camera stays level
      // behind the target while it climbs, dives and banks.
      w.position = t.position;
      _FANGLES a = fmat_ToAngles(&t.orientation);
      fmat_FromAngles(&w.orientation, a.yaw, 0.0f, 0.0f);
      break;
    }
    default: w = t; break;
  }
  // With an identity target, heading 0, pitch 10 and distance 22, the frame ends about 21.67 m
  // behind and 3.82 m above the target.
  fmat_RotateAboutUp(&w.orientation, camera->wanted.heading);
  fmat_RotateAboutRight(&w.orientation, camera->wanted.pitch);
  fmat_FrameMoveBack(&w, camera->wanted.distance);
}

void cam_ChaseWorkingFrame(_CAM* camera) {
  float n = static_cast<float>(camera->params.smoothing);
  // A smoothing of zero or less counts as 1, which avoids dividing by zero and makes the eye try
  // to close the whole gap in one frame.
  if (n <= 0.0f) n = 1.0f;
  const _FVEC& l = camera->lead;
  const _FVEC& w = camera->working.position;
  _FVEC& e = camera->eye.position;
  // Each step takes 1/N of the gap plus (N-1)/N of the lead. When the gap equals one lead the step
  // is exactly the lead, so a steadily moving target is followed at constant distance.
  _FVEC d = {((n - 1) * l.x + w.x - e.x) / n, ((n - 1) * l.y + w.y - e.y) / n, ((n - 1) * l.z + w.z - e.z) / n};
  // The step never passes the maximum and never grows by more than the acceleration in one
  // frame, also when the wanted step is beyond the maximum (a far eye starts from rest).
  float len = fvec_Length(&d);
  // For example, a last step of 31.99 and a growth of 0.05 give 32.04, which is cut to the maximum
  // of 32.
  float limit = std::fmin(camera->params.max_chase_step, camera->step_length + camera->params.chase_accel);
  if (len > limit) {
    fvec_SetLength(&d, limit);
    camera->step_length = limit;
  } else {
    camera->step_length = len;
  }
  fvec_Add(&d, &e);
}

void cam_SeatAtWorkingFrame(_CAM* camera) {
  camera->eye = camera->working;
  camera->seated_lead = camera->lead;
  // Starts the step length at the target's speed, so the first chase after parking beside a moving
  // target need not build up from rest.
  camera->step_length = fvec_Length(&camera->lead);
}

void cam_AimFully(_CAM* camera) {
  // Bearing and roll are both measured before the eye is turned; measuring again between the
  // rotations would give different angles.
  _FPAIR bearing = fmat_PointBearing(&camera->eye, &camera->target.position);
  float roll = fmat_RelativeRoll(&camera->eye, &camera->target);
  fmat_RotateAboutUpNeg(&camera->eye.orientation, bearing.a);
  fmat_RotateAboutRightNeg(&camera->eye.orientation, bearing.b);
  fmat_RotateAboutForwardNeg(&camera->eye.orientation, roll);
}

void cam_AimPartly(_CAM* camera) {
  const _FVEC& g = camera->params.aim_gains;
  _FPAIR bearing = fmat_PointBearing(&camera->eye, &camera->target.position);
  float roll = fmat_RelativeRoll(&camera->eye, &camera->target);
  // With a gain of 0.15 a bearing of 20 degrees turns the eye by 3 this frame, and the rest is
  // worked off over later frames.
  fmat_RotateAboutUpNeg(&camera->eye.orientation, bearing.a * g.x);
  fmat_RotateAboutRightNeg(&camera->eye.orientation, bearing.b * g.y);
  if (camera->params.frame_mode == 0) {
    fmat_RotateAboutForwardNeg(&camera->eye.orientation, roll * g.z);
  } else {
    // In modes 1 and 2 the eye's own roll is read after the two turns above and removed whole, so
    // the eye stays level whatever the target's bank.
    fmat_RotateAboutForwardNeg(&camera->eye.orientation, fmat_ToAngles(&camera->eye.orientation).roll);
  }
}

void cam_AimAtTarget(_CAM* camera) { fmat_FrameFacePoint(&camera->eye, &camera->target.position); }

void cam_StepChannel(float* value, float target, float* step, float k, int32_t smoothing) {
  float n = smoothing > 0 ? static_cast<float>(smoothing) : 1.0f;
  // From 0 toward 100 with N = 10 the wanted step is 5. With k = 1 and a step starting at 0, the
  // first frames move by 1, 2 and 3.
  float d = (target - *value) * 0.5f / n;
  if (std::fabs(d) <= std::fabs(*step)) {
    *step = d;
  } else {
    *step += d >= 0.0f ? k : -k;
  }
  *value += *step;
}

float cam_EaseValue(float value, float target, const _CAM_EASE* state) {
  float dist = std::fabs(target - value);
  return ease_core(value, target, dist, target > value ? 1.0f : -1.0f, state);
}

float cam_EaseAngle(float value, float target, const _CAM_EASE* state) {
  float v = util_NormalizeDegrees(value);
  float t = util_NormalizeDegrees(target);
  float arrival = t;
  // Lifting the target above the value makes the distance an upward one: 350 to 10 becomes 350 to
  // 370, 20 degrees up. From 10 to 350 it is 340, turned into 20 degrees down.
  if (t < v) t += 360.0f;
  float dist = t - v;
  float direction = 1.0f;
  if (dist > 180.0f) {
    dist = 360.0f - dist;
    direction = -1.0f;
  }
  return util_NormalizeDegrees(ease_core(v, arrival, dist, direction, state));
}
