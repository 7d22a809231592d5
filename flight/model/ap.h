// The autopilot: auto-level and fly-to-point, the terrain look-ahead that guards both, and their state.
#pragma once
#include <cstdint>

#include "shell/fvec.h"

// The autopilot's twelve floats, zeroed when a mode starts.
struct _AP_STATE {
  float heading_target, pitch_target, roll_target;  // degrees
  float heading_setpoint, pitch_setpoint, roll_setpoint;
  float rudder_demand, elevator_demand, aileron_demand;
  float rudder_output, elevator_output, aileron_output;
};
extern _AP_STATE ap_State;
// The six per-tick limits: set-points (heading, pitch, roll), then outputs (rudder, elevator, aileron).
extern const float ap_Limits[6];

// The look-ahead's settings and results.
struct _AP_LOOKAHEAD_SETTINGS {
  int32_t first_figure;  // read by the cockpit
  int32_t steps;
  float step_scale;  // ticks per step
  float clearance;   // metres
  int32_t near_steps;
};
extern const _AP_LOOKAHEAD_SETTINGS ap_LookAheadSettings;
struct _AP_LOOKAHEAD {
  int32_t danger;
  int32_t near_danger;  // the cockpit's ground-proximity warning
  float largest_bearing, smallest_bearing;
  _FVEC largest_point, smallest_point;
};
extern _AP_LOOKAHEAD ap_LookAhead;

int32_t ap_TerrainLookAhead();
void ap_Reset();
void ap_SlewSetpoints();
void ap_SlewOutputs();
void ap_AutoLevel(float pitch_offset);
void ap_AutoLevelInverted(float pitch_offset);
// Point in metres.
void ap_FlyToPoint(const _FVEC* point);
// The developer switch that makes auto-level fly upside down.
extern int32_t ap_Inverted;
// The rotation step's choice: the autopilot mode of the player object flies (outputs into the actuator targets);
// false when it is 0 and the stick flies.
bool ap_Fly();
