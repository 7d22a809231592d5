// The flight model's records: the flight-parameter block of a class, the engines and the aircraft instance.
#pragma once
#include <cstdint>

#include "shell/fvec.h"
#include "shell/util.h"

struct _PLANE_CLASS;

// A curve table: its points and their count.
struct _FM_CURVE {
  const _CURVE_POINT* points;
  int32_t count;
};
struct _FM_CURVE_TAG {  // (x, y, tag): the tag of the upper bracketing point
  const _CURVE_POINT_TAG* points;
  int32_t count;
};
struct _FM_CURVE_PAIR {  // (x, y, z)
  const _CURVE_POINT_PAIR* points;
  int32_t count;
};
struct _FM_CURVE_PAIR_TAG {  // (x, y, z, tag): the tag of the lower bracketing point
  const _CURVE_POINT_PAIR_TAG* points;
  int32_t count;
};

// Parameters shared by both engines.
struct _FM_ENGINE_PARAMS {
  float throttle_rate;  // also the throttle-key step
  float intake_rate;
  _FM_CURVE_PAIR flows;           // throttle -> turbine usage, afterburner usage
  float intermittent_phase_step;  // degrees
  float damaged_phase_step;
  float flame_temperature_scale;
  float temperature_rise;
  float temperature_fall;
  _FM_CURVE_PAIR rpm;  // turbine flow -> rpm, turbine temperature
  float rpm_rate;
  float turbine_thrust;
  float afterburner_thrust;
  _FM_CURVE efficiency;  // altitude in feet
  float closed_intake_efficiency;
};

// The flight-parameter block of a class ("angle" values are 25-bit binary angles).
struct _FM_PARAMS {
  // mass and fuel
  float empty_mass;
  float second_mass;  // no reader
  float internal_fuel;
  float turbine_fuel_use;
  float afterburner_fuel_use;
  // canopy
  int32_t canopy_angle;
  float canopy_rate;
  // air brakes
  int32_t top_brake_angle;
  int32_t bottom_brake_angle;
  float air_brake_rate;
  // gear
  int32_t gear_angles[6];
  // flaps
  float flaps_rate;
  // control surfaces: positive and negative deflection triples of flaps, elevators, ailerons and rudders
  int32_t surface_angles[4][2][3];
  // rates
  float aileron_rate;
  float elevator_rate;
  float rudder_rate;
  float gear_rate;
  // automatic gear
  float auto_gear_height;
  float auto_gear_figure;  // no reader
  float auto_gear_speed;
  float auto_gear_figures[3];  // no reader
  // chute and G
  float chute_rate;
  float g_slew;
  float blackout_rise;
  float blackout_recovery;
  // drag areas
  float front_area;
  float side_area;
  float top_area;
  float front_drag;
  float side_drag;
  float top_drag;
  float air_brake_drag;
  float chute_drag;
  // chute limits (km/h)
  float chute_collapse_speed;
  float chute_tear_speed;
  // wing
  float incidence;
  float wing_area;
  float negative_lift_factor;
  // damping
  float yaw_damping;
  float pitch_damping;
  float roll_damping;
  // weathervane
  float vane_yaw_speed;
  float vane_yaw_gain;
  float vane_pitch_speed;
  float vane_pitch_gain;
  // vapour
  float vapour_min_speed;
  // spin
  float spin_acceleration;
  float spin_rate_limit;
  // stress
  float stress_speed_low;     // km/h at or below 4000 m
  float stress_speed_gear;    // km/h with the gear not up
  float stress_speed_ground;  // km/h on the ground
  float stress_mach_high;     // above 4000 m
  float stress_g_low;
  float stress_g_high;
  int32_t stress_increment_air;
  int32_t stress_increment_ground;
  int32_t stress_recovery;
  int32_t stress_maximum;
  // spare
  float spare[3];  // no reader
  // lift
  _FM_CURVE_PAIR_TAG lift_gear_down;
  float lift_factor_negative_down;
  float lift_factor_positive_down;
  _FM_CURVE_PAIR_TAG lift_gear_up;
  float lift_factor_negative_up;
  float lift_factor_positive_up;
  // curves
  _FM_CURVE engine_volume;
  _FM_CURVE engine_pitch;
  _FM_CURVE_PAIR_TAG vapour;
  _FM_CURVE_TAG blackout;
  _FM_CURVE unbalance_roll;
  _FM_CURVE ground_braking;
  float rolling_loss;
  _FM_CURVE yaw_from_rudder;
  _FM_CURVE pitch_authority_a;
  _FM_CURVE pitch_authority_b;
  _FM_CURVE roll_from_aileron;
  _FM_CURVE height_factor;
  _FM_CURVE elevator_shaping;
  _FM_CURVE pitch_by_bank;
  _FM_CURVE pitch_by_fuel_flow;
  _FM_CURVE side_force;
  float rudder_roll_coupling;
  _FM_CURVE nose_drop;
  _FM_CURVE nose_wheel;
  // engines
  _FM_ENGINE_PARAMS engine;
};

// Flame states of an engine.
enum : int32_t { FM_FLAME_OK = 0, FM_FLAME_INTERMITTENT = 1, FM_FLAME_STALLED = 2, FM_FLAME_DAMAGED = 3 };

// One engine's state (left, then right).
struct _FM_ENGINE {
  float throttle_target, throttle;
  float intake_target, intake;
  float turbine_usage, afterburner_usage;
  float turbine_flow, afterburner_flow, total_flow;
  int32_t flame_status;
  int32_t counter;  // frames left in status 1 or 2
  float flame_phase;
  float flame_level;
  float flame_scale;
  float flame;
  float rpm_target, rpm;
  float turbine_temperature, turbine_temperature_target;
  float flame_temperature, flame_temperature_target;
  float temperature;
  float pure_thrust;
  float efficiency;
  float thrust;
};

// An actuator: where it is asked to go and where it is (0..1; -1..1 for the control surfaces).
struct _FM_ACTUATOR {
  float target;
  float position;
};

// Mode flags of the instance.
enum : uint32_t {
  FM_PILOT_CONTROLS = 0x1,
  FM_NO_INPUT = 0x2,
  FM_SPINNING = 0x4,
  FM_PILOTLESS = 0x8,
  FM_ON_GROUND = 0x10,
  FM_GEAR_DOWN = 0x20,
  FM_GEAR_UP = 0x40,
  FM_AUTO_GEAR = 0x80,
  FM_IR_TOGGLE = 0x400,
  FM_VAPOUR = 0x800,
  FM_THRUST_BORNE = 0x1000,
  FM_FLAPS_DOWN = 0x2000,
  FM_GEAR_COMMANDED = 0x4000,
  FM_WHEEL_BRAKES = 0x8000,
  FM_PARKING_BRAKE = 0x10000,
  FM_RELEASE_READY = 0x20000,
  FM_IR_ON = 0x40000,
  FM_GEAR_RETRACTED = 0x80000,
  FM_CRASHED = 0x100000,
};
// The mode flags at every reset.
constexpr uint32_t FM_RESET_FLAGS = 0x1e5b1;

// The aircraft instance, allocated at the class's instance size by plane_SelectClass.
struct _PLANE {
  _PLANE_CLASS* plane_class;
  uint32_t mode_flags;
  uint32_t spare_word;  // the second word after the class pointer, 0 at selection
  _FFRAME frame;        // position in metres (y up), orientation rows right, up, forward
  _FVEC velocity;       // metres per frame
  _FVEC acceleration;
  _FM_PARAMS params;                      // the class's block, copied at every reset
  float drag_front, drag_side, drag_top;  // area x coefficient
  _FM_ACTUATOR canopy;                    // 1 open
  _FM_ACTUATOR air_brake;
  _FM_ACTUATOR flaps;
  _FM_ACTUATOR aileron;
  _FM_ACTUATOR elevator;
  _FM_ACTUATOR rudder;
  _FM_ACTUATOR gear;  // 0 down and locked, 1 up
  _FM_ACTUATOR chute;
  _FM_ENGINE engines[2];
  float max_total_flow, max_turbine_flow;
  float hud_value;
  float height_above_ground, previous_height;
  float yaw_rate, pitch_rate, roll_rate;  // degrees per frame
  _FVEC body_force;                       // x side, y lift, z thrust
  _FVEC world_force;
  _FVEC momentum;
  _FVEC airflow;  // unit velocity
  float speed;
  float speed_kmh;
  float previous_speed;
  float forward_speed, previous_forward_speed;
  float mean_speed;
  float mach;
  float g, absolute_g, g_target;
  int32_t blackout_kind, blackout_kind_looked_up;
  float blackout_amount, blackout_target;
  float control_authority;
  float wind_yaw, angle_of_attack;
  float front_fraction, side_fraction, bottom_fraction, top_fraction;
  float mass;
  float air_density;
  float parasitic_drag;
  _FVEC drag;
  float lift;
  int32_t stall;
  float lift_coefficient, lift_factored, lift_used;
  int32_t vapour_frame;
  float spin_rate, spin_acceleration;
  int32_t stress;
  int32_t vapour_level;          // 16.16, with the vapour frame
  int32_t self_destruct_queued;  // the break-up was asked for since the last reset
};

// The instance size that a class asks for; the record above must fit in it.
constexpr uint32_t FM_PLANE_INSTANCE_SIZE = 1248;
