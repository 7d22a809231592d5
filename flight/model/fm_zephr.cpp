// The ZEPHR class's flight parameters and curve tables.
#include "flight/model/fm_zephr.h"

namespace {

// Takes the length from the array's type, so a curve's point count follows its table when rows are
// added or removed. Passing a pointer does not compile.
template <typename T, int N>
constexpr int32_t count(const T (&)[N]) {
  return N;
}

// Points run in ascending order of effective angle, and the first value after the angle is the
// lift coefficient. The extra point at 2.5 keeps the lift at 0 up to there with the gear down,
// where the gear-up curve already gives 3 / 30.5, about 0.1.
const _CURVE_POINT_PAIR_TAG kLiftGearDown[] = {
    {-160, 0, 0, -1},       {-150, -0.2f, -0.8f, 0}, {-140, 0, 0, 0},      {-130, 0, 0, -1},
    {-60, -0.2f, -0.8f, 0}, {-37, -1, -1, 0},        {-30, -1, -1, 0},     {-0.5f, 0, 0, 0},
    {2.5f, 0, 0.1f, 0},     {30, 1, 1, 0},           {37, 1, 1, 0},        {60, 0.2f, 0.8f, 0},
    {130, 0, 0, 0},         {140, 0, 0, 1},          {150, 0.2f, 0.8f, 0}, {160, 0, 0, 0}};
// Lift peaks at 1 from 30 to 37 degrees and then falls away: 48.5 degrees, halfway to 60, gives
// 0.6. The tests check this fall, so a changed point must be changed there too.
const _CURVE_POINT_PAIR_TAG kLiftGearUp[] = {
    {-160, 0, 0, -1},    {-150, -0.2f, -0.8f, 0}, {-140, 0, 0, 0},  {-130, 0, 0, -1},     {-60, -0.2f, -0.8f, 0},
    {-37, -1, -1, 0},    {-30, -1, -1, 0},        {-0.5f, 0, 0, 0}, {30, 1, 1, 0},        {37, 1, 1, 0},
    {60, 0.2f, 0.8f, 0}, {130, 0, 0, 0},          {140, 0, 0, 1},   {150, 0.2f, 0.8f, 0}, {160, 0, 0, 0}};
const _CURVE_POINT kEngineVolume[] = {{0, 0}, {0.15f, 180}, {0.7f, 200}, {1, 230}};
const _CURVE_POINT kEnginePitch[] = {{0, 0}, {0.15f, 39321.6f}, {1, 65536}};
// The last column decides whether vapour shows and is taken from the point at the upper end of the
// segment. 2.5 G lies below the 2.6 point with its 0, so nothing shows; 4 G lies below the 6 point
// with its 1.
const _CURVE_POINT_PAIR_TAG kVapour[] = {{-9, 0x180000, 3, 1},   {-6, 0x160000, 2, 1}, {-2.6f, 0x100000, 0, 1},
                                         {2.6f, 0x100000, 0, 0}, {6, 0x160000, 2, 1},  {9, 0x180000, 3, 1}};
// G, amount and kind; kind 1 belongs to positive G and kind 2 to negative. 8.85 G is halfway from
// 8 to 9.7 and gives an amount of 0.2 of kind 1.
const _CURVE_POINT_TAG kBlackout[] = {{-7.5f, 1, 2}, {-7, 0.3f, 2},   {-5.5f, 0, 2},
                                      {8, 0, 0},     {9.7f, 0.4f, 1}, {10, 1, 1}};
const _CURVE_POINT kUnbalance[] = {{-8000, -0.07f}, {-6000, -0.028f}, {-3000, -0.014f}, {200, 0},
                                   {200, 0},        {3000, 0.014f},   {6000, 0.028f},   {8000, 0.07f}};
const _CURVE_POINT kGroundBraking[] = {
    {0, 1}, {0.05624f, 0.02f}, {0.10344f, 0.009f}, {0.15715f, 0.0064f}, {0.37883f, 0.005f}, {0.68621f, 0.0025f},
    {1, 0}};
const _CURVE_POINT kYawFromRudder[] = {{144, 0}, {244, 0.2f}, {720, 0.3f}};
const _CURVE_POINT kPitchA[] = {{130, 0}, {200, 0.0036f}, {240, 0.012f}, {280, 0.036f}, {350, 0.096f}, {500, 0.168f}};
const _CURVE_POINT kPitchB[] = {{130, 0}, {200, 0.03f}, {240, 0.05f}, {280, 0.08f}, {350, 0.16f}, {500, 0.24f}};
const _CURVE_POINT kRollFromAileron[] = {{144, 0}, {244, 0.11f}, {720, 0.33f}};
// All values are 1, so height makes no difference through this curve.
const _CURVE_POINT kHeightFactor[] = {{0, 1}, {10, 1}, {100, 1}, {150, 1}};
// Soft around the centre and steep at the ends: half deflection gives 0.15 and nine tenths 0.4, so
// the last tenth of travel covers the remaining 0.6.
const _CURVE_POINT kElevatorShaping[] = {{-1, -1},      {-0.9f, -0.4f}, {-0.5f, -0.15f}, {0, 0},
                                         {0.5f, 0.15f}, {0.9f, 0.4f},   {1, 1}};
// The two sides are not mirror images: 45 degrees gives 0.5 on the negative side and 0.6 on the
// positive.
const _CURVE_POINT kPitchByBank[] = {{-45, 0.5f}, {-30, 0.7f}, {0, 1}, {30, 0.7f}, {45, 0.6f}};
const _CURVE_POINT kPitchByFuelFlow[] = {{1, 1}, {1.5f, 0.9f}, {2, 0.8f}};
const _CURVE_POINT kSideForce[] = {{0, 0}, {64000, 500}};
const _CURVE_POINT kNoseDrop[] = {{0, 0}, {1484, 0.008f}};
const _CURVE_POINT kNoseWheel[] = {{0, 0}, {37, 0.15f}, {185, 0.15f}, {556, 0.006f}, {1484, 0}};
// Throttle, then turbine flow and afterburner flow. The turbine is at full flow from 1.0 on, and
// the afterburner comes in above that: a throttle of 1.2 gives flows of 1 and 0.1.
const _CURVE_POINT_PAIR kEngineFlows[] = {{0, 0, 0}, {0.35f, 0.1f, 0}, {0.7f, 0.3f, 0}, {0.85f, 0.6f, 0},
                                          {1, 1, 0}, {1.4f, 1, 0.2f},  {1.85f, 1, 1}};
const _CURVE_POINT_PAIR kEngineRpm[] = {{0, 0, 18}, {0.6f, 0.35f, 120}, {0.8f, 0.9f, 530}, {1, 1, 540}};
// Heights are in feet, although the plane's position is in metres, so the height must be converted
// before the lookup.
const _CURVE_POINT kEngineEfficiency[] = {{0, 1},        {10000, 0.9f}, {20000, 0.8f},  {30000, 0.7f},   {40000, 0.6f},
                                          {50000, 0.5f}, {60000, 0.2f}, {70000, 0.05f}, {75000, 0.0001f}};

// Fills a zeroed structure, so a figure not assigned here is 0. The curves are stored as a pointer
// and a count into the constant tables above; those live as long as the program, so the returned
// copy stays valid.
_FM_PARAMS make() {
  _FM_PARAMS p{};
  p.empty_mass = 9253.28f;
  p.second_mass = 17700;
  p.internal_fuel = 3556;
  // Kilograms per engine and tick at full flow. The afterburner's use comes on top: 0.024694 +
  // 0.098776 = 0.12347 at full throttle.
  p.turbine_fuel_use = 0.024694f;
  p.afterburner_fuel_use = 0.098776f;
  p.canopy_angle = 0x3c0000;
  // Rates are fractions of full travel per tick: 0.005 closes the canopy in 200 ticks.
  p.canopy_rate = 0.005f;
  p.top_brake_angle = 0x640000;
  p.bottom_brake_angle = 0x3c0000;
  p.air_brake_rate = 0.015f;
  const int32_t gear[6] = {0x30000, 0x150000, -0x50000, -0x30000, 0x150000, 0x50000};
  for (int i = 0; i < 6; ++i) p.gear_angles[i] = gear[i];
  p.flaps_rate = 0.025f;
  // The first surface's two triples; the others' are not given and stay 0.
  const int32_t first[2][3] = {{0, -0x140000, 0x50000}, {0x30000, 0x140000, -0x50000}};
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 3; ++i) p.surface_angles[0][s][i] = first[s][i];
  p.aileron_rate = 0.08f;
  p.elevator_rate = 0.09f;
  p.rudder_rate = 0.08f;
  p.gear_rate = 0.01f;
  p.auto_gear_height = 121.92f;
  p.auto_gear_figure = 150;
  p.auto_gear_speed = 3.22f;
  p.auto_gear_figures[0] = 5;
  p.auto_gear_figures[1] = 15;
  p.auto_gear_figures[2] = 2.5f;
  p.chute_rate = 0.05f;
  p.g_slew = 0.08f;
  // A blackout builds up in 67 ticks but takes 200 to wear off.
  p.blackout_rise = 0.015f;
  p.blackout_recovery = 0.005f;
  p.front_area = 15;
  p.side_area = 60;
  p.top_area = 70;
  p.front_drag = 0.08f;
  p.side_drag = 0.2f;
  p.top_drag = 0.3f;
  p.air_brake_drag = 2;
  p.chute_drag = 40;
  p.chute_collapse_speed = 50;
  p.chute_tear_speed = 300;
  // Added to the angle of attack and five times the flaps before the lift curve is read.
  p.incidence = -3.5f;
  p.wing_area = 110;
  p.negative_lift_factor = 0.9f;
  p.yaw_damping = 0.8f;
  p.pitch_damping = 0.94f;
  p.roll_damping = 0.94f;
  p.vane_yaw_speed = 6;
  p.vane_yaw_gain = 0.06f;
  p.vane_pitch_speed = 6;
  p.vane_pitch_gain = 0.0001f;
  p.vapour_min_speed = 2;
  p.spin_acceleration = 0.01f;
  p.spin_rate_limit = 8;
  // Speed limits are in km/h. The low limit holds up to 4000 m; above that the Mach limit takes
  // its place.
  p.stress_speed_low = 1500;
  p.stress_speed_gear = 650;
  p.stress_speed_ground = 420;
  p.stress_mach_high = 2.3f;
  p.stress_g_low = -4;
  p.stress_g_high = 8.9f;
  p.stress_increment_air = 1;
  p.stress_increment_ground = 5;
  p.stress_recovery = 3;
  // 1600 in decimal. At 40 ticks a second, overstress in the air reaches it from 0 in 40 seconds,
  // and on the ground, at 5 a tick, in 8.
  p.stress_maximum = 0x640;
  p.spare[0] = 1450;
  p.spare[1] = 121.92f;
  p.spare[2] = 1185.3f;
  p.lift_gear_down = {kLiftGearDown, count(kLiftGearDown)};
  p.lift_factor_negative_down = -1.0f;
  p.lift_factor_positive_down = 1.2f;
  p.lift_gear_up = {kLiftGearUp, count(kLiftGearUp)};
  p.lift_factor_negative_up = -1.3f;
  // Multiplies the positive side of the curve: a coefficient of 1 counts as 1.8 with the gear up,
  // but only 1.2 with it down.
  p.lift_factor_positive_up = 1.8f;
  p.engine_volume = {kEngineVolume, count(kEngineVolume)};
  p.engine_pitch = {kEnginePitch, count(kEnginePitch)};
  p.vapour = {kVapour, count(kVapour)};
  p.blackout = {kBlackout, count(kBlackout)};
  p.unbalance_roll = {kUnbalance, count(kUnbalance)};
  p.ground_braking = {kGroundBraking, count(kGroundBraking)};
  p.rolling_loss = 0.008f;
  p.yaw_from_rudder = {kYawFromRudder, count(kYawFromRudder)};
  p.pitch_authority_a = {kPitchA, count(kPitchA)};
  p.pitch_authority_b = {kPitchB, count(kPitchB)};
  p.roll_from_aileron = {kRollFromAileron, count(kRollFromAileron)};
  p.height_factor = {kHeightFactor, count(kHeightFactor)};
  p.elevator_shaping = {kElevatorShaping, count(kElevatorShaping)};
  p.pitch_by_bank = {kPitchByBank, count(kPitchByBank)};
  p.pitch_by_fuel_flow = {kPitchByFuelFlow, count(kPitchByFuelFlow)};
  p.side_force = {kSideForce, count(kSideForce)};
  p.rudder_roll_coupling = 0.1f;
  p.nose_drop = {kNoseDrop, count(kNoseDrop)};
  p.nose_wheel = {kNoseWheel, count(kNoseWheel)};
  // A reference, so the assignments below write into p itself; a copy would be lost on return.
  _FM_ENGINE_PARAMS& e = p.engine;
  // Per tick; an empty tank closes the throttle at a quarter of this.
  e.throttle_rate = 0.012f;
  e.intake_rate = 0.01f;
  e.flows = {kEngineFlows, count(kEngineFlows)};
  e.intermittent_phase_step = 12;
  // Degrees per tick of the phase whose cosine makes a damaged engine's flame flicker.
  e.damaged_phase_step = 8;
  e.flame_temperature_scale = 250;
  e.temperature_rise = 0.5f;
  e.temperature_fall = 0.05f;
  e.rpm = {kEngineRpm, count(kEngineRpm)};
  e.rpm_rate = 0.005f;
  e.turbine_thrust = 45;
  // Added to the turbine's 45 for a full 70 at sea level with the intakes open.
  e.afterburner_thrust = 25;
  e.efficiency = {kEngineEfficiency, count(kEngineEfficiency)};
  e.closed_intake_efficiency = 0.6f;
  return p;
}

}  // namespace

// Filled by a function that runs at start-up, so static initialisers in other source files must
// not rely on its contents.
const _FM_PARAMS fm_ZephrParams = make();
