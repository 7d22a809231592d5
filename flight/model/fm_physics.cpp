// The flight model's physics step: actuators, engines, stress, forces, ground contact, drag, lift, wind, G, blackout.
#include <cmath>

#include "flight/model/ap.h"
#include "flight/model/fm.h"
#include "flight/model/fm_class.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/model/trail.h"
#include "flight/view/fcam_plane.h"
#include "graphics/fcam.h"
#include "graphics/frame.h"
#include "shell/app_profile.h"
#include "shell/fmat.h"
#include "shell/rnd.h"
#include "shell/settings.h"
#include "world/dcb.h"

// Advances the aircraft by one frame. fm_PhysicsStep moves the actuators, runs the engines and the
// stress count, then either flies the thrust-borne mode or burns fuel, builds forces and turns the
// frame. After that both paths refresh ground contact, speeds, drag, lift, wind angles, G and
// blackout. The order matters because many stages read what a later stage left in the previous
// step: forces() uses the last lift and drag, and lift() the last wind angles. The instance in
// Plane holds nearly all of this state, and the game is reached through optional hooks.
_FM_HOOKS fm_Hooks;
float fm_StressReadout;
// When 0, blackout() clears the effect and gives the pilot full control authority.
int32_t fm_SessionBlackouts = 1;
// When set, vapour() skips its speed and G tests and shows a fixed trail, though the vapor_trails
// start word must still be on.
int32_t fm_VapourForced;

namespace {

// Moves a value toward its target by at most the rate, never past it.
void slew(float* value, float target, float rate) {
  if (*value < target)
    *value = std::fmin(*value + rate, target);
  else if (*value > target)
    *value = std::fmax(*value - rate, target);
}
// The same with separate rates up and down.
void slew2(float* value, float target, float up, float down) {
  // Separate rates let a blackout set in and fade at different speeds.
  if (*value < target)
    *value = std::fmin(*value + up, target);
  else if (*value > target)
    *value = std::fmax(*value - down, target);
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// An angle in degrees brought into -180..180.
float signed_degrees(float a) {
  while (a >= 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

float curve(const _FM_CURVE& c, float x) { return util_CurveLookup(x, c.points, c.count, nullptr); }

_PLAYER_DCB* player_object() { return static_cast<_PLAYER_DCB*>(Player.object); }

// The player object's roll and pitch in degrees, -180..180 (the instance's own frame without an object).
void object_roll_pitch(const _PLANE* p, float* roll, float* pitch) {
  // The player object's own attitude is preferred; its angles need converting to degrees, while
  // the instance's frame already gives degrees.
  if (Player.object) {
    *roll = signed_degrees(static_cast<float>(fcam_AngleToDegrees(static_cast<float>(Player.object->attitude.roll))));
    *pitch = signed_degrees(static_cast<float>(fcam_AngleToDegrees(static_cast<float>(Player.object->attitude.pitch))));
    return;
  }
  _FANGLES a = fmat_ToAngles(&p->frame.orientation);
  *roll = signed_degrees(a.roll);
  *pitch = signed_degrees(a.pitch);
}

// Failures are applied to the targets here, just before the positions move, so they override
// whatever the controls or other code asked for since the last step.
void actuators(_PLANE* p) {
  const _FM_PARAMS& k = p->params;
  slew(&p->canopy.position, p->canopy.target, k.canopy_rate);
  if (fm_Failed(FM_SYS_AIR_BRAKES)) p->air_brake.target = 0.3f;
  slew(&p->air_brake.position, p->air_brake.target, k.air_brake_rate);
  if (fm_Failed(FM_SYS_FLAPS)) p->flaps.target = 0;
  slew(&p->flaps.position, p->flaps.target, k.flaps_rate);
  // The cut is written into the target itself, so it repeats, 1.0 to 0.1 to 0.01, over steps in
  // which nothing writes a fresh target.
  if (fm_Failed(FM_SYS_AILERONS)) p->aileron.target *= 0.1f;
  slew(&p->aileron.position, p->aileron.target, k.aileron_rate);
  if (fm_Failed(FM_SYS_ELEVATORS)) p->elevator.target *= 0.1f;
  slew(&p->elevator.position, p->elevator.target, k.elevator_rate);
  if (fm_Failed(FM_SYS_RUDDER)) p->rudder.target = 0;
  slew(&p->rudder.position, p->rudder.target, k.rudder_rate);
  slew(&p->gear.position, p->gear.target, fm_Failed(FM_SYS_GEAR) ? k.gear_rate * 0.1f : k.gear_rate);
  // Down and up each have a 0.001 tolerance at their end of the travel. In between, both flags are
  // clear, so code that tests for not up also covers gear in motion.
  if (p->gear.position <= 0.001f)
    p->mode_flags |= FM_GEAR_DOWN;
  else
    p->mode_flags &= ~FM_GEAR_DOWN;
  _PLAYER_DCB* o = player_object();
  if (p->gear.position >= 0.999f) {
    p->mode_flags |= FM_GEAR_UP;
    if (o) o->gear_up = 0x40;
  } else {
    p->mode_flags &= ~FM_GEAR_UP;
    if (o) o->gear_up = 0;
  }
  p->chute.target = fm_State.chute_object ? 1.0f : 0.0f;
  // The chute opens gradually at chute_rate but drops to 0 at once when its object is gone.
  if (p->chute.position < p->chute.target)
    p->chute.position = std::fmin(p->chute.position + k.chute_rate, p->chute.target);
  else
    p->chute.position = p->chute.target;
}

void vapour(_PLANE* p) {
  if (!app_StartWords.vapor_trails) return;
  if (fm_VapourForced) {
    // In 16.16 this is a level of 25.
    p->vapour_level = 0x190000;
    p->vapour_frame = 3;
    p->mode_flags |= FM_VAPOUR;
    return;
  }
  if (p->speed > p->params.vapour_min_speed) {
    float z = 0;
    int32_t tag = 0, spot = 0;
    const _FM_CURVE_PAIR_TAG& c = p->params.vapour;
    float level = util_CurveLookupPairTagged(p->g, c.points, c.count, &z, &tag, &spot);
    // The table's on-tags close each stretch of G (vapour beyond 2.6 G either way, none between): inside the
    // table the tag is the upper point's, not the lower one's that the pair lookup gives.
    if (spot == 0)
      for (int32_t i = 1; i < c.count; ++i)
        if (p->g <= c.points[i].x) {
          tag = c.points[i].tag;
          break;
        }
    p->vapour_level = static_cast<int32_t>(level);
    p->vapour_frame = static_cast<int32_t>(z);
    if (tag)
      p->mode_flags |= FM_VAPOUR;
    else
      p->mode_flags &= ~FM_VAPOUR;
  } else {
    // Only the flag and the frame are reset. The old level stays, but fm_PhysicsStep feeds the
    // trail only while the flag is set.
    p->mode_flags &= ~FM_VAPOUR;
    p->vapour_frame = 0;
  }
}

// A random flame-out of one engine in status 0.
void random_flameout(_PLANE* p, _FM_ENGINE* e, float ceiling, int32_t high_chance, int32_t g_chance) {
  // An engine already flickering, stalled or damaged is left alone, so a running counter is not
  // restarted.
  if (e->flame_status != FM_FLAME_OK) return;
  float altitude = p->frame.position.y;
  int32_t low = 0, high = 0;
  if (altitude >= ceiling) {
    // The draw must exceed the chance value, so a larger number makes a flame-out rarer.
    if (rnd_Next() <= high_chance) return;
    low = 120;
    high = 600;
  } else {
    // Below the ceiling only hard manoeuvres count: 4.9 G and more, or -3 G and less.
    if (!(p->g >= 4.9f || p->g <= -3.0f)) return;
    if (rnd_Next() <= g_chance) return;
    low = 40;
    high = 400;
  }
  e->flame_status = rnd_Next() > 0x4000 ? FM_FLAME_INTERMITTENT : FM_FLAME_STALLED;
  // The count is in steps. At 40 steps a second, 120 to 600 is about 3 to 15 seconds and 40 to 400
  // about 1 to 10.
  e->counter = rnd_Range(low, high);
}

void engines(_PLANE* p) {
  for (int i = 0; i < 2; ++i) {
    _FM_ENGINE* e = &p->engines[i];
    // Saved before the tick so that a change between 0 and not 0 plays the start or stop sound
    // once, and not on each step.
    float before = e->flame_level;
    fm_EngineStep(e, &p->params.engine);
    if (before == 0 && e->flame_level != 0)
      fm_PlaySetEntry(0, 0, 2, 255);
    else if (before != 0 && e->flame_level == 0)
      fm_PlaySetEntry(0, 0x13, 2, 255);
  }
  p->max_total_flow = std::fmax(p->engines[0].total_flow, p->engines[1].total_flow);
  p->max_turbine_flow = std::fmax(p->engines[0].turbine_flow, p->engines[1].turbine_flow);
  // Flame-outs need both the setting and a stress above 600, so they occur only after limits have
  // been exceeded for a while.
  if (settings_Current.flameouts && p->stress > 600) {
    random_flameout(p, &p->engines[0], 11764.0f, 0xc47c, 0xb0f4);
    random_flameout(p, &p->engines[1], 16764.0f, 0xb0f4, 0xff14);
  }
  // Set again on each step while the system is failed. As it follows fm_EngineStep, the flicker
  // and the lower thrust begin with the next step.
  if (fm_Failed(FM_SYS_LEFT_ENGINE)) p->engines[0].flame_status = FM_FLAME_DAMAGED;
  if (fm_Failed(FM_SYS_RIGHT_ENGINE)) p->engines[1].flame_status = FM_FLAME_DAMAGED;
}

void stress(_PLANE* p) {
  const _FM_PARAMS& k = p->params;
  uint32_t f = p->mode_flags;
  // Stress is wiped, not frozen, in these modes, so the count starts from 0 when normal flight
  // resumes.
  if (!(f & FM_PILOT_CONTROLS) || (f & (FM_PILOTLESS | FM_THRUST_BORNE | FM_SPINNING))) {
    p->stress = 0;
    fm_StressReadout = 0;
    return;
  }
  bool over;
  // One speed limit applies at a time, tested from the ground up: on the ground, then gear not up,
  // then low altitude, and above 4000 m the Mach number. The G limits below apply on top of
  // whichever was chosen.
  if (f & FM_ON_GROUND)
    over = p->speed_kmh > k.stress_speed_ground;
  else if (!(f & FM_GEAR_UP))
    over = p->speed_kmh > k.stress_speed_gear;
  else if (p->frame.position.y <= 4000.0f)
    over = p->speed_kmh > k.stress_speed_low;
  else
    over = p->mach >= k.stress_mach_high;
  if (p->g <= k.stress_g_low || p->g >= k.stress_g_high) over = true;
  if (over) {
    p->stress += (f & FM_ON_GROUND) ? k.stress_increment_ground : k.stress_increment_air;
    // The count is held at the maximum, so recovery begins as soon as the limits are respected
    // again. The latch stays set all the same.
    if (p->stress >= k.stress_maximum) {
      p->stress = k.stress_maximum;
      // The break-up is asked for once; a respawn's reset clears the latch with the stress.
      if (!p->self_destruct_queued) {
        p->self_destruct_queued = 1;
        if (fm_Hooks.queue_self_destruct) fm_Hooks.queue_self_destruct();
      }
    }
  } else {
    p->stress -= k.stress_recovery;
    if (p->stress <= 0) p->stress = 0;
  }
  // stress_maximum must not be 0, as it divides here.
  fm_StressReadout = static_cast<float>(p->stress) / static_cast<float>(k.stress_maximum);
}

void fuel(_PLANE* p) {
  if (!fm_Hooks.use_fuel) return;
  // The leak multiplies the engines' use, so an engine with no flow loses nothing even with this
  // failure.
  float leak = fm_Failed(FM_SYS_FUEL_LEAK) ? 8.0f : 1.0f;
  const _FM_PARAMS& k = p->params;
  // Once per engine: the turbine's and the afterburner's use together.
  for (const _FM_ENGINE& e : p->engines)
    fm_Hooks.use_fuel((k.turbine_fuel_use * e.turbine_flow + k.afterburner_fuel_use * e.afterburner_flow) * leak);
}

void forces(_PLANE* p) {
  p->body_force = {0, 0, 0};
  p->world_force = {0, 0, 0};
  // Body axes are x side, y lift and z thrust. The lift here, like the drag below, is from the
  // previous step, since both are computed after this.
  p->body_force.z += p->engines[0].thrust + p->engines[1].thrust;
  p->body_force.y += p->lift;
  p->body_force.x += curve(p->params.side_force, p->mass * p->speed) * p->rudder.position;
  p->world_force.y -= FM_GRAVITY * p->mass;
  // Takes the drag away from the world force; it points along the motion, so the result opposes
  // it.
  fvec_Sub(&p->drag, &p->world_force);
  _FVEC total = p->body_force;
  fvec_RotateToWorld(&total, &p->frame.orientation);
  fvec_Add(&p->world_force, &total);
  fvec_Add(&total, &p->momentum);
  // This velocity was set by speeds() in the previous step, so a change of momentum moves the
  // aircraft one step later.
  fvec_Add(&p->velocity, &p->frame.position);
}

// The aileron, elevator and rudder targets: the stick, or the autopilot mode while one flies.
void control_setpoints(const _PLANE* p, const _INPUT_PACKET* input) {
  _PLAYER_DCB* o = player_object();
  bool manual = (p->mode_flags & FM_ON_GROUND) || (p->mode_flags & (FM_NO_INPUT | FM_SPINNING | FM_PILOTLESS));
  // A stick movement ends any autopilot mode.
  if (o && o->autopilot_mode && fm_StickMoved(input)) o->autopilot_mode = 0;
  // ap_Fly is called only when manual control is not forced. If it returns false, the stick takes
  // over for this step.
  if (manual || !ap_Fly()) {
    fm_ManualControls(input);
    if (o && manual) o->autopilot_mode = 0;
  }
}

void rotation(_PLANE* p, const _INPUT_PACKET* input) {
  const _FM_PARAMS& k = p->params;
  bool on_ground = (p->mode_flags & FM_ON_GROUND) != 0;
  float roll = 0, pitch = 0;
  object_roll_pitch(p, &roll, &pitch);
  if (on_ground) {
    // Either engine at 0.7 total flow or more releases the parking brake, so no separate command
    // is needed for take-off.
    if (p->engines[0].total_flow >= 0.7f || p->engines[1].total_flow >= 0.7f) p->mode_flags &= ~FM_PARKING_BRAKE;
    // The frame settles level on its wheels.
    fmat_RotateAboutForwardNeg(&p->frame.orientation, roll * 0.15f);
    fmat_RotateAboutRight(&p->frame.orientation, pitch * 0.01f);
  }
  // Runs after the actuators have moved, so the targets set here reach the surfaces in the next
  // step. The rates below use the current positions.
  control_setpoints(p, input);
  float up_y = p->frame.orientation.row[1].y;
  float y = curve(k.yaw_from_rudder, p->speed_kmh) * p->rudder.position;
  p->yaw_rate -= y;
  float r = 0;
  if (!on_ground) {
    // In the air the rudder also rolls the aircraft. Scaling by up_y fades this out as the wings
    // reach vertical and reverses it when inverted.
    r = -y * k.rudder_roll_coupling * up_y;
  } else {
    // The steering setting chooses whether the rudder or the ailerons turn the nose wheel.
    float steer = settings_Current.steering ? p->rudder.position : p->aileron.position;
    p->yaw_rate -= curve(k.nose_wheel, p->speed_kmh) * steer;
  }
  // The more restrictive of the two limits wins, bank angle or fuel flow; they are not multiplied
  // together.
  float m = std::fmin(curve(k.pitch_by_bank, roll), curve(k.pitch_by_fuel_flow, p->max_total_flow));
  float h = curve(k.height_factor, p->height_above_ground);
  // Authority A serves at or above the ground, B below it.
  const _FM_CURVE& authority = p->height_above_ground >= 0 ? k.pitch_authority_a : k.pitch_authority_b;
  float a = curve(authority, p->speed_kmh);
  // Gear that is down or still moving leaves 40% of the elevator's effect.
  if (!(p->mode_flags & FM_GEAR_UP)) a *= 0.4f;
  p->pitch_rate += a * p->elevator.position * h * m;
  // Level flight gives 0, a 60 degree bank 0.5, and vertical or inverted flight the full 1.
  float drop = up_y >= 0.001f ? 1.0f - up_y : 1.0f;
  p->pitch_rate += curve(k.nose_drop, p->speed_kmh) * drop;
  p->roll_rate += -(curve(k.roll_from_aileron, p->speed_kmh) * p->aileron.position) + r;
  if (!(p->mode_flags & FM_SPINNING)) {
    // Turns the frame directly, before the rates are applied, and uses the wind angles of the
    // previous step. A spin skips it and the store imbalance.
    fm_Weathervane();
    _PLAYER_DCB* o = player_object();
    bool autopilot = o && o->autopilot_mode != 0;
    if (settings_Current.unbalanced && !on_ground && !autopilot) {
      float imbalance = fm_Hooks.store_imbalance ? fm_Hooks.store_imbalance() : 0.0f;
      p->roll_rate -= curve(k.unbalance_roll, imbalance) * up_y;
    }
  }
  fmat_RotateAboutUp(&p->frame.orientation, p->yaw_rate);
  fmat_RotateAboutRightNeg(&p->frame.orientation, p->pitch_rate);
  fmat_RotateAboutForward(&p->frame.orientation, p->roll_rate);
  // Damping comes after the turn, so this step uses the full rates and only the remainder carries
  // over into the next.
  p->yaw_rate *= k.yaw_damping;
  p->pitch_rate *= k.pitch_damping;
  p->roll_rate *= k.roll_damping;
}

void ground_contact(_PLANE* p) {
  p->previous_height = p->height_above_ground;
  _PLAYER_DCB* o = player_object();
  // Contact is decided by the player object; without one the aircraft counts as airborne.
  bool on = o && o->on_ground;
  bool was = (p->mode_flags & FM_ON_GROUND) != 0;
  if (on) {
    // The intake targets are written only on the step of touchdown or lift-off, so a later change
    // by other code is kept.
    if (!was)
      for (_FM_ENGINE& e : p->engines) e.intake_target = 0;
    p->mode_flags |= FM_ON_GROUND;
    p->height_above_ground = 0;
    // Downward momentum is removed on the ground, while upward momentum is kept so that the
    // aircraft can lift off.
    if (p->momentum.y < 0) p->momentum.y = 0;
  } else {
    if (was)
      for (_FM_ENGINE& e : p->engines) e.intake_target = 1;
    p->mode_flags &= ~FM_ON_GROUND;
    p->height_above_ground = fcam_PlayerHeightAboveGround();
  }
}

void speeds(_PLANE* p) {
  const _FM_PARAMS& k = p->params;
  if (p->mode_flags & FM_ON_GROUND) {
    float l = fvec_Length(&p->momentum);
    // Below this length the aircraft is as good as stopped, and the rolling correction is skipped.
    if (l >= 0.001f) {
      float l2;
      if (p->mode_flags & FM_WHEEL_BRAKES)
        l2 = l * clampf(1.0f - (curve(k.ground_braking, p->speed) * p->air_brake.position + k.rolling_loss), 0, 1);
      else
        l2 = l * 0.997f;
      const _FVEC& fwd = p->frame.orientation.row[2];
      // Each step 45% of the horizontal momentum is replaced by momentum along the nose, so the
      // aircraft follows its wheels instead of sliding sideways. The vertical part is left alone.
      p->momentum.x = 0.55f * p->momentum.x + 0.45f * fwd.x * l2;
      p->momentum.z = 0.55f * p->momentum.z + 0.45f * fwd.z * l2;
    }
  }
  p->velocity = p->momentum;
  // fm_PhysicsStep replaces a mass of 0 or less by 1, which keeps this division defined.
  fvec_Scale(&p->velocity, 1.0f / p->mass);
  p->airflow = p->velocity;
  fvec_Normalize(&p->airflow);
  p->previous_speed = p->speed;
  p->previous_forward_speed = p->forward_speed;
  p->speed = fvec_Length(&p->velocity);
  // 40 frames of 3600 seconds over 1000 metres give 144, so 5 metres a frame is 720 km/h.
  p->speed_kmh = p->speed * 144.0f;
  p->forward_speed = fvec_Dot(&p->frame.orientation.row[2], &p->velocity);
  p->mean_speed = (p->speed + p->forward_speed) * 0.5f;
  p->mach = fm_MachNumber(p->frame.position.y, p->speed);
}

void parasitic_drag(_PLANE* p) {
  if (p->speed < 0.001f) {
    p->parasitic_drag = 0;
    p->drag = {0, 0, 0};
    return;
  }
  const _FM_PARAMS& k = p->params;
  // Gear that is fully down adds 0.75 to the factor, and each open brake or chute adds its own
  // share. The factor applies to the frontal area only.
  float factor = 1.0f + p->air_brake.position * k.air_brake_drag + p->chute.position * k.chute_drag +
                 (1.0f - p->gear.position) * 0.75f;
  // At an angle of attack of 0 only front and side areas count, and at 90 degrees only the top
  // area.
  float area =
      (p->drag_front * factor * p->front_fraction + p->drag_side * p->side_fraction) * (1.0f - p->bottom_fraction) +
      p->drag_top * p->bottom_fraction;
  p->parasitic_drag = 0.5f * p->speed * p->speed * p->air_density * area;
  p->drag = p->airflow;
  fvec_Scale(&p->drag, p->parasitic_drag);
}

void lift(_PLANE* p) {
  const _FM_PARAMS& k = p->params;
  // With the wind from abeam or behind, the wing gives no lift and the aircraft counts as stalled.
  if (std::fabs(p->wind_yaw) >= 90.0f) {
    p->lift = 0;
    p->stall = 1;
    return;
  }
  if (p->speed < 0.001f) {
    p->lift = 0;
    return;
  }
  // Full flaps act like 5 more degrees of angle of attack in the lift table.
  float angle = p->flaps.position * 5.0f + p->angle_of_attack + k.incidence;
  bool up = (p->mode_flags & FM_GEAR_UP) != 0;
  const _FM_CURVE_PAIR_TAG& table = up ? k.lift_gear_up : k.lift_gear_down;
  float z = 0;
  int32_t tag = 0;
  float cl = util_CurveLookupPairTagged(angle, table.points, table.count, &z, &tag, nullptr);
  // The table's tag at this angle is the stall flag, so where a stall begins is set by the class's
  // data and not by code.
  p->stall = tag;
  p->lift_coefficient = cl;
  p->lift_factored = cl < 0 ? cl * k.negative_lift_factor : cl;
  if (cl >= 0)
    p->lift_used = cl * (up ? k.lift_factor_positive_up : k.lift_factor_positive_down);
  else
    p->lift_used = -cl * (up ? k.lift_factor_negative_up : k.lift_factor_negative_down);
  p->lift = p->lift_used * p->front_fraction * 0.5f * p->speed * p->speed * p->air_density * k.wing_area;
}

// Folds |angle| beyond 90 back toward 0 (180 - |angle|).
float fold(float angle) {
  float f = std::fabs(angle);
  return f > 90.0f ? 180.0f - f : f;
}

void relative_wind(_PLANE* p) {
  // Without motion the airflow has no direction, so neutral values stand in: both angles 0 and the
  // whole front facing the wind.
  if (p->speed <= 0.001f) {
    p->wind_yaw = p->angle_of_attack = 0;
    p->front_fraction = p->top_fraction = 1;
    p->side_fraction = p->bottom_fraction = 0;
    return;
  }
  _FPAIR a = fmat_DirectionAngles(&p->airflow, &p->frame.orientation);
  p->wind_yaw = signed_degrees(a.a);
  p->angle_of_attack = signed_degrees(a.b);
  // A wind yaw of 30 gives 0.67. Because of the fold, 150 gives the same, so flying backward
  // counts as frontal as flying forward.
  p->front_fraction = (90.0f - fold(p->wind_yaw)) / 90.0f;
  p->side_fraction = 1.0f - p->front_fraction;
  p->bottom_fraction = fold(p->angle_of_attack) / 90.0f;
  p->top_fraction = 1.0f - p->bottom_fraction;
}

void g_load(_PLANE* p) {
  if (p->mode_flags & FM_ON_GROUND)
    p->g_target = 1;
  else
    p->g_target = clampf(p->lift / (FM_GRAVITY * p->mass) * 0.8f, -10, 10);
  slew(&p->g, p->g_target, p->params.g_slew);
  p->absolute_g = std::fabs(p->g);
}

void blackout(_PLANE* p) {
  if (!fm_SessionBlackouts) {
    p->blackout_kind = p->blackout_kind_looked_up = 0;
    p->blackout_amount = p->blackout_target = 0;
    p->control_authority = 1;
    frame_BlackoutMode = 0;
    frame_BlackoutIntensity = 0;
    return;
  }
  const _FM_CURVE_TAG& c = p->params.blackout;
  int32_t kind = 0;
  p->blackout_target = util_CurveLookupTagged(p->g, c.points, c.count, &kind, nullptr);
  p->blackout_kind_looked_up = kind;
  slew2(&p->blackout_amount, p->blackout_target, p->params.blackout_rise, p->params.blackout_recovery);
  // A faded blackout is cut to exactly 0 and its kind cleared. Above that, a looked-up kind of 0
  // keeps the old one, so the effect fades out in the kind it began with.
  if (p->blackout_amount <= 0.001f) {
    p->blackout_kind = 0;
    p->blackout_amount = 0;
  } else if (kind != 0) {
    p->blackout_kind = kind;
  }
  frame_BlackoutMode = p->blackout_kind;
  // Scales 0..1 to 0..4095; an amount of 0.5 gives 2047.
  frame_BlackoutIntensity = static_cast<int32_t>(p->blackout_amount * 4095.0f);
  // The next step's manual controls use this, so a deep blackout weakens the stick.
  p->control_authority = 1.0f - p->blackout_amount;
}

}  // namespace

float fm_AirDensityRatio(float altitude) {
  static const _CURVE_POINT kRatio[] = {{0, 1}, {12192, 0.25f}, {24384, 0.0625f}, {36578, 0}};
  return util_CurveLookup(altitude, kRatio, 4, nullptr);
}

// Takes metres and returns kilograms per cubic metre: 1.225 at 0 m, and a quarter of that, about
// 0.306, at 12192 m.
float fm_AirDensity(float altitude) { return fm_AirDensityRatio(altitude) * 1.225f; }

float fm_MachNumber(float altitude, float speed) {
  // Metres per frame to knots: a speed of 5 gives about 388. The factor on the next line expects
  // feet.
  float knots = speed * 40.0f * 3600.0f * 0.000538757653f;
  return knots * util_AltitudeAirFactor(altitude * 3.281f);
}

void fm_Weathervane() {
  _PLANE* p = Plane.instance;
  // Near 90 degrees and beyond, the nose is no longer pulled into the wind.
  if (!p || p->speed <= 0.001f || std::fabs(p->wind_yaw) >= 89.0f) return;
  const _FM_PARAMS& k = p->params;
  fmat_RotateAboutUp(&p->frame.orientation,
                     std::fmin(1.0f, p->speed / k.vane_yaw_speed) * p->wind_yaw * k.vane_yaw_gain);
  // The pull grows with speed up to vane_pitch_speed and is constant above it; half that speed
  // gives half the turn.
  fmat_RotateAboutRightNeg(&p->frame.orientation,
                           -(std::fmin(1.0f, p->speed / k.vane_pitch_speed) * k.vane_pitch_gain) * p->angle_of_attack);
}

void fm_PhysicsStep(const _INPUT_PACKET* input) {
  _PLANE* p = Plane.instance;
  if (!p) return;
  if (fm_State.first_step) {
    // Done once after fm_ClassInit, so home_point is the place of the first step, raised by 500 m.
    fm_State.first_step = 0;
    fm_State.home_point = p->frame.position;
    fm_State.home_point.y += 500.0f;
  }
  frame_CancelTimeCompression();
  actuators(p);
  fm_EngineSound();
  vapour(p);
  // Copied before trail_Feed so that the trail gets this step's level.
  trail_VapourLevel = p->vapour_level;
  if ((p->mode_flags & FM_VAPOUR) && Player.object) trail_Feed(Player.object);
  engines(p);
  stress(p);
  if (p->mode_flags & FM_THRUST_BORNE) {
    // This mode moves the frame itself, burns no fuel through fuel() and keeps the last mass; the
    // stages after the branch still run.
    fm_ThrustBorneStep(input);
  } else {
    fuel(p);
    forces(p);
    rotation(p, input);
    float mass = p->params.empty_mass;
    if (fm_Hooks.stores_mass) mass += fm_Hooks.stores_mass();
    if (fm_Hooks.fuel) mass += fm_Hooks.fuel();
    p->mass = mass > 0 ? mass : 1.0f;
  }
  p->air_density = fm_AirDensity(p->frame.position.y);
  ground_contact(p);
  speeds(p);
  parasitic_drag(p);
  lift(p);
  relative_wind(p);
  g_load(p);
  blackout(p);
}
