// The autopilot: auto-level and fly-to-point, and the terrain look-ahead that guards them and warns the cockpit.
#include "flight/model/ap.h"

#include <cmath>

#include "flight/model/fm.h"
#include "flight/model/fm_class.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "graphics/fcam.h"
#include "shell/bytes.h"
#include "shell/fmat.h"
#include "world/dcb.h"

// Values pass through in one direction each tick: targets are slewed into set-points, set-points
// are scaled into demands, and demands are slewed into outputs, which ap_Fly hands to the
// actuators. Set-points and outputs carry over between ticks.
_AP_STATE ap_State;
// Demands stay within -1..1, so a limit of 90 lets an output reach its demand in one call; only
// set-points can lag, by moving at most 90 degrees.
const float ap_Limits[6] = {90, 90, 90, 90, 90, 90};
// Twenty steps of 40 ticks look 800 ticks ahead, and the first ten of them, 400 ticks, count as
// near.
const _AP_LOOKAHEAD_SETTINGS ap_LookAheadSettings = {14, 20, 40.0f, 60.96f, 10};
_AP_LOOKAHEAD ap_LookAhead;
int32_t ap_Inverted;

namespace {

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Moves value towards target by at most limit and never past it: 0 towards 120 with limit 90 gives
// 90, then 120.
void slew(float* value, float target, float limit) {
  if (*value < target)
    *value = std::fmin(*value + limit, target);
  else if (*value > target)
    *value = std::fmax(*value - limit, target);
}

// The upper end is excluded: 180 becomes -180, and 350 becomes -10.
float signed_degrees(float a) {
  while (a >= 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

// The player object's angle in degrees, -180..180.
float object_degrees(int32_t angle) {
  // The mask keeps 25 bits, so a negative angle becomes its positive equivalent before the
  // conversion.
  return signed_degrees(static_cast<float>(fcam_AngleToDegrees(static_cast<float>(angle & 0x1ffffff))));
}

void attitude_degrees(float* pitch, float* roll) {
  *pitch = *roll = 0;
  // The player object's attitude comes first, the flight model's frame is the fallback, and with
  // neither both angles stay 0.
  if (Player.object) {
    *pitch = object_degrees(Player.object->attitude.pitch);
    *roll = object_degrees(Player.object->attitude.roll);
  } else if (Plane.instance) {
    _FANGLES a = fmat_ToAngles(&Plane.instance->frame.orientation);
    *pitch = signed_degrees(a.pitch);
    *roll = signed_degrees(a.roll);
  }
}

}  // namespace

int32_t ap_TerrainLookAhead() {
  // Clearing first also starts both bearings at 0, so the largest is never below 0 and the
  // smallest never above it.
  ap_LookAhead = _AP_LOOKAHEAD{};
  const _PLANE* p = Plane.instance;
  if (!p) return 0;
  const _AP_LOOKAHEAD_SETTINGS& s = ap_LookAheadSettings;
  // The path is a straight line at the present velocity; turns and climbs under way are not
  // foreseen.
  _FVEC step = p->velocity;
  fvec_Scale(&step, s.step_scale);
  _FVEC point = p->frame.position;
  for (int32_t i = 0; i < s.steps; ++i) {
    fvec_Add(&step, &point);
    float h = fcam_HeightAboveTerrain(&point);
    if (h >= s.clearance) continue;
    ap_LookAhead.danger = 1;
    if (i < s.near_steps) ap_LookAhead.near_danger = 1;
    _FVEC raised = point;
    // Lifts the point to exactly the clearance above the terrain: at a height of 20 it rises by
    // 40.96 to 60.96.
    raised.y += s.clearance - h;
    float bearing = fmat_PointBearing(&p->frame, &raised).b;
    // Bearings of 5, 12 and -3 leave 12 as the largest and -3 as the smallest; upright flight uses
    // the first, inverted flight the second.
    if (bearing > ap_LookAhead.largest_bearing) {
      ap_LookAhead.largest_bearing = bearing;
      ap_LookAhead.largest_point = raised;
    } else if (bearing < ap_LookAhead.smallest_bearing) {
      ap_LookAhead.smallest_bearing = bearing;
      ap_LookAhead.smallest_point = raised;
    }
  }
  return ap_LookAhead.danger;
}

void ap_Reset() { ap_State = _AP_STATE{}; }

void ap_SlewSetpoints() {
  slew(&ap_State.heading_setpoint, ap_State.heading_target, ap_Limits[0]);
  slew(&ap_State.pitch_setpoint, ap_State.pitch_target, ap_Limits[1]);
  slew(&ap_State.roll_setpoint, ap_State.roll_target, ap_Limits[2]);
}

void ap_SlewOutputs() {
  slew(&ap_State.rudder_output, ap_State.rudder_demand, ap_Limits[3]);
  slew(&ap_State.elevator_output, ap_State.elevator_demand, ap_Limits[4]);
  slew(&ap_State.aileron_output, ap_State.aileron_demand, ap_Limits[5]);
}

void ap_AutoLevel(float offset) {
  // The look-ahead must run first, because it fills the bearing read on the next line.
  bool danger = ap_TerrainLookAhead() != 0;
  float b = ap_LookAhead.largest_bearing + offset;
  float pitch, roll;
  attitude_degrees(&pitch, &roll);
  ap_State.roll_target = roll;
  ap_State.pitch_target = -pitch - offset;
  ap_State.rudder_demand = 0;
  // Near terrain a target that falls short is replaced by a strong one: a bearing of 3 and an
  // offset of 2 give 5, so a target of 1 becomes 30 and asks for half elevator.
  if (danger && ap_State.pitch_target < b) ap_State.pitch_target = b * 6;
  ap_SlewSetpoints();
  ap_State.aileron_demand = clampf(ap_State.roll_setpoint / 120.0f, -1, 1);
  ap_State.elevator_demand = clampf(ap_State.pitch_setpoint / 60.0f, -1, 1);
  ap_SlewOutputs();
}

void ap_AutoLevelInverted(float offset) {
  bool danger = ap_TerrainLookAhead() != 0;
  float b = ap_LookAhead.smallest_bearing - offset;
  float pitch, roll;
  attitude_degrees(&pitch, &roll);
  // Going through 0..360 measures roll from the upside-down attitude without a jump there: 170
  // gives -10, and -170 becomes 190 and gives 10.
  float roll360 = roll < 0 ? roll + 360.0f : roll;
  ap_State.roll_target = roll360 - 180.0f;
  ap_State.pitch_target = -pitch - offset;
  ap_State.rudder_demand = 0;
  if (danger && ap_State.pitch_target < b) ap_State.pitch_target = b * 6;
  // The sign turns for inverted flight only after the terrain test, which compares the unturned
  // target.
  ap_State.pitch_target = -ap_State.pitch_target;
  ap_SlewSetpoints();
  ap_State.aileron_demand = clampf(ap_State.roll_setpoint / 120.0f, -1, 1);
  ap_State.elevator_demand = clampf(ap_State.pitch_setpoint / 60.0f, -1, 1);
  ap_SlewOutputs();
}

void ap_FlyToPoint(const _FVEC* target) {
  const _PLANE* p = Plane.instance;
  if (!p || !target) return;
  bool danger = ap_TerrainLookAhead() != 0;
  float big_b = ap_LookAhead.largest_bearing;
  // A frame at the aircraft turned by its heading only.
  _FFRAME heading;
  heading.position = p->frame.position;
  _FANGLES a = fmat_ToAngles(&p->frame.orientation);
  fmat_FromAngles(&heading.orientation, a.yaw, 0, 0);
  // A frame without pitch and roll keeps the bearing to the target independent of how the aircraft
  // is banked or climbing.
  _FPAIR bearing = fmat_PointBearing(&heading, target);
  float y = bearing.a, q = bearing.b;
  // Blends turning with pitch aiming. Up to 2.25 degrees off heading w2 is 1 and only the aim
  // counts; at 2.7 it is 0.4; from 3 degrees on w1 is 1 and only the turn counts.
  float k = std::fmin(std::fabs(y) / 3.0f, 1.0f);
  float w2 = clampf((1.0f - k) * 4.0f, 0, 1);
  float w1 = 1.0f - w2;
  // The wanted pitch: in a full turn 16 * y * y is capped at 10 degrees, and on heading the
  // target's own bearing q is followed, limited to 30.
  float c = clampf(clampf(16.0f * y * y, -10, 10) * w1 + clampf(q, -45, 45) * w2, -30, 30);
  // The wanted bank grows by 4 degrees for each degree off heading: y = 5 gives -20, and the limit
  // of 45 is met at 11.25.
  float d = clampf(-4.0f * w1 * y, -45, 45);
  float pitch, roll;
  attitude_degrees(&pitch, &roll);
  ap_State.heading_target = y;
  ap_State.roll_target = roll - d;
  ap_State.pitch_target = c + 2.5f - pitch;
  if (danger && ap_State.pitch_target < big_b) ap_State.pitch_target = big_b * 6;
  ap_SlewSetpoints();
  ap_State.aileron_demand = clampf(ap_State.roll_setpoint / 120.0f, -1, 1);
  // Terrain danger makes the elevator four times as strong: a set-point of 10 gives 0.5 instead of
  // 0.125.
  ap_State.elevator_demand = clampf(ap_State.pitch_setpoint * (danger ? 0.05f : 0.0125f), -1, 1);
  // The rudder only assists the turn; its limit of 0.2 is reached 12 degrees off heading.
  ap_State.rudder_demand = clampf(ap_State.heading_setpoint / 60.0f, -0.2f, 0.2f);
  ap_SlewOutputs();
}

bool ap_Fly() {
  _PLANE* p = Plane.instance;
  // The cast relies on the player object being a full _PLAYER_DCB; nothing here checks its size.
  auto* o = static_cast<_PLAYER_DCB*>(Player.object);
  if (!p || !o) return false;
  if (o->autopilot_mode == 1) {
    if (ap_Inverted)
      ap_AutoLevelInverted(p->params.incidence);
    else
      ap_AutoLevel(p->params.incidence);
  } else if (o->autopilot_mode == 2) {
    // The current waypoint, which becomes the home point too; without one the aircraft flies home.
    if (const uint8_t* w = o->waypoints.count ? o->waypoints.current : nullptr) {
      // A waypoint record begins with x, y and z as three 32-bit values.
      const _FIX_VECTOR at = {bytes_S32(w), bytes_S32(w + 4), bytes_S32(w + 8)};
      fcam_PositionToMetres3(&at, &fm_State.home_point);
    }
    ap_FlyToPoint(&fm_State.home_point);
  } else {
    return false;
  }
  // Only the targets are set here. In any other mode the function has returned before this point,
  // and the stick's targets stay untouched.
  p->rudder.target = ap_State.rudder_output;
  p->elevator.target = ap_State.elevator_output;
  p->aileron.target = ap_State.aileron_output;
  return true;
}
