// One engine's tick: throttle and intake, fuel flows, flame state, rpm and temperatures, thrust.
#include <cmath>

#include "flight/model/fm.h"
#include "flight/model/plane.h"

namespace {

void slew2(float* value, float target, float up, float down) {
  if (*value < target)
    *value = std::fmin(*value + up, target);
  else if (*value > target)
    *value = std::fmax(*value - down, target);
}

// The absolute value makes the flicker repeat every 180 degrees: 1 at 0, 0 at 90 and 1 again at
// 180.
float abs_cos_degrees(float degrees) { return std::fabs(std::cos(degrees * 0.017453292f)); }

}  // namespace

// Works as a chain in which later stages read what earlier ones wrote: throttle gives the flows,
// flows and flame status give the flame, and flame, intake and altitude give the thrust. Without a
// manager the engine keeps its last state.
void fm_EngineStep(_FM_ENGINE* e, const _FM_ENGINE_PARAMS* k) {
  if (!fm_Hooks.has_manager || !fm_Hooks.has_manager()) return;
  float throttle_rate = k->throttle_rate;
  if (!fm_Hooks.fuel || fm_Hooks.fuel() < 0.001f) {
    // The target itself is overwritten, so the throttle stays down after fuel returns until
    // something sets it again. The quarter rate makes the run-down slower than a normal throttle
    // cut.
    e->throttle_target = 0;
    throttle_rate *= 0.25f;
  }
  slew2(&e->throttle, e->throttle_target, throttle_rate, throttle_rate);
  slew2(&e->intake, e->intake_target, k->intake_rate, k->intake_rate);
  float afterburner = 0;
  e->turbine_usage = util_CurveLookupPair(e->throttle, k->flows.points, k->flows.count, &afterburner, nullptr);
  e->afterburner_usage = afterburner;
  e->turbine_flow = e->turbine_usage;
  e->afterburner_flow = e->afterburner_usage;
  e->total_flow = e->turbine_flow + e->afterburner_flow;
  switch (e->flame_status) {
    case FM_FLAME_OK: e->flame_scale = 1; break;
    case FM_FLAME_INTERMITTENT:
      // The counter drops before the test, so a counter of 120 gives 119 flickering steps and
      // recovers on the 120th.
      if (--e->counter > 0) {
        e->flame_phase += k->intermittent_phase_step;
        e->flame_scale = abs_cos_degrees(e->flame_phase);
      } else {
        e->flame_status = FM_FLAME_OK;
        e->flame_scale = 1;
      }
      break;
    case FM_FLAME_STALLED:
      if (--e->counter > 0) {
        e->flame_scale = 0;
      } else {
        e->flame_status = FM_FLAME_OK;
        e->flame_scale = 1;
      }
      break;
    case FM_FLAME_DAMAGED:
      // No counter runs in this state, so the flicker lasts until the status is changed from
      // outside this step.
      e->flame_phase += k->damaged_phase_step;
      e->flame_scale = abs_cos_degrees(e->flame_phase);
      break;
    default: e->flame_scale = 0; break;
  }
  e->flame_level = e->total_flow != 0 ? 1.0f : 0.0f;
  e->flame = e->flame_level * e->flame_scale;
  e->flame_temperature_target = e->flame * k->flame_temperature_scale;
  slew2(&e->flame_temperature, e->flame_temperature_target, k->temperature_rise, k->temperature_fall);
  float turbine_temperature = 0;
  // The rpm follows the turbine flow and not the flame, so a flame-out costs thrust and flame
  // temperature but leaves the rpm alone.
  e->rpm_target = util_CurveLookupPair(e->turbine_flow, k->rpm.points, k->rpm.count, &turbine_temperature, nullptr);
  e->turbine_temperature_target = turbine_temperature;
  slew2(&e->rpm, e->rpm_target, k->rpm_rate, k->rpm_rate);
  slew2(&e->turbine_temperature, e->turbine_temperature_target, k->temperature_rise, k->temperature_fall);
  e->temperature = e->turbine_temperature + e->flame_temperature;
  // The last factor runs from closed_intake_efficiency with the intake shut to 1 with it open;
  // intake 0.5 and efficiency 0.8 give 0.9.
  e->pure_thrust = (e->turbine_flow * k->turbine_thrust + e->afterburner_flow * k->afterburner_thrust) * e->flame *
                   (e->intake + (1.0f - e->intake) * k->closed_intake_efficiency);
  if (e->flame_status == FM_FLAME_DAMAGED) e->pure_thrust *= 0.5f;
  // The efficiency table is read at the aircraft's altitude in feet.
  const _PLANE* p = Plane.instance;
  float feet = p ? p->frame.position.y * 3.281f : 0.0f;
  e->efficiency = util_CurveLookup(feet, k->efficiency.points, k->efficiency.count, nullptr);
  e->thrust = e->efficiency * e->pure_thrust;
}
