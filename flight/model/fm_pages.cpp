// The class's developer read-outs: the two flight-model pages and the flight-data page.
#include <cstring>

#include "flight/model/ap.h"
#include "flight/model/fm.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "graphics/dbgdraw.h"
#include "shell/fmat.h"
#include "shell/print.h"
#include "world/dcb.h"

// Formats the aircraft's state as text and draws it on screen. The two line builders read the
// instance, its engines, the hooks and the autopilot state without changing them, and write
// through Lines into a buffer that the caller owns. The two draw functions supply that buffer from
// the stack, then draw as many lines as the builder returned. The values shown are those left by
// the last physics step, apart from the fuel and stores masses, which are asked for on the spot.
int32_t fm_DebugPage = 1;

namespace {

// The lines of one page, each bounded.
struct Lines {
  char (*text)[FM_PAGE_LINE];
  int32_t capacity;
  int32_t count = 0;
  template <typename... Args>
  void add(const char* format, const Args&... arguments) {
    // A full page drops further lines silently, so the builders can add freely and count stays
    // within the buffer.
    if (count >= capacity) return;
    print_Format(format, text[count], FM_PAGE_LINE, arguments...);
    ++count;
  }
};

float pct(float v) { return v * 100.0f; }

// Indexed by flame_status, so the order must match the FM_FLAME_ values 0 to 3.
const char* const kFlameStatus[4] = {"OK", "INTERMITTEN", "STALLED", "DAMAGED"};

void draw_lines(char (*lines)[FM_PAGE_LINE], int32_t count, int32_t x, int32_t y, int32_t step) {
  for (int32_t i = 0; i < count; ++i) {
    // Once one pixel down-right in the shadow colour, then in the text colour.
    draw_DebugText(x + 1, y + i * step + 1, lines[i], 0);
    draw_DebugText(x, y + i * step, lines[i], 0xffffffu);
  }
}

}  // namespace

// Page 2 selects the engine and flight summary, and any other number gives the first page. Returns
// the number of lines written, which is 0 without an aircraft or a buffer.
int32_t fm_DebugPageLines(int32_t page, char (*out)[FM_PAGE_LINE], int32_t capacity) {
  const _PLANE* p = Plane.instance;
  if (!p || !out) return 0;
  // Can be null while an aircraft exists, so the lines that use it below test it first.
  const auto* o = static_cast<const _PLAYER_DCB*>(Player.object);
  Lines l{out, capacity};
  float altitude = p->frame.position.y;
  // The cast drops the fraction: 100 m is 328.1 ft and shows as 328.
  int32_t feet = static_cast<int32_t>(altitude * 3.281f);
  const _FM_ENGINE* e = p->engines;
  if (page != 2) {
    _FANGLES a = fmat_ToAngles(&p->frame.orientation);
    l.add("ALTITUDE %fm (%ldft), AIR DENSITY %fKG/M3", altitude, feet, p->air_density);
    l.add("HEADING = %f deg, TILT = %f deg, ROLL = %f deg", a.yaw, a.pitch, a.roll);
    l.add("THROTTLE = %f%%:%f%%, FLAPS = %f (%f), AILERON = %f (%f)", pct(e[0].throttle), pct(e[1].throttle),
          p->flaps.position, p->flaps.target, p->aileron.position, p->aileron.target);
    l.add("E: %f (%f), R: %f (%f)", p->elevator.position, p->elevator.target, p->rudder.position, p->rudder.target);
    // The value in brackets is the height that ground_contact() saved before its last update, so
    // the pair shows the change over one step.
    l.add("DISTANCE ABOVE GROUND = %fm (%fm)", p->height_above_ground, p->previous_height);
    // The thrust-borne flag is tested first and hides FM_GEAR_COMMANDED when both are set.
    if (p->mode_flags & FM_THRUST_BORNE)
      l.add("THRUST-BOURNE MODE");
    else if (p->mode_flags & FM_GEAR_COMMANDED)
      l.add("WING-BOURNE MODE (jet)");
    else
      l.add("WING-BOURNE MODE (conventional)");
    // Gear at 100% means up. UP and DOWN come from the flags that actuators() sets only near the
    // ends of the travel, so both read 0 while the gear is moving.
    l.add("CANOPY %f%%, AIR BRAKE %f%%, LANDING GEAR %f%%, UP=%ld, DOWN=%ld", pct(p->canopy.position),
          pct(p->air_brake.position), pct(p->gear.position), (p->mode_flags & FM_GEAR_UP) ? 1 : 0,
          (p->mode_flags & FM_GEAR_DOWN) ? 1 : 0);
    // Speed is in metres per frame at 40 frames a second, hence 144000 for metres an hour. A speed
    // of 5 shows as 200 m/s, 720 km/h and about 388 nm/h; the bracket holds the part of it along
    // the nose.
    l.add("VELOCITY = %fm/s, %fnm/h, %fkm/h (%fkm/h)", p->speed * 40.0f, p->speed * 144000.0f / 1856.232f, p->speed_kmh,
          p->forward_speed * 144.0f);
    l.add((p->mode_flags & FM_ON_GROUND) ? "ON THE GROUND" : "IN THE AIR");
    l.add("RELATIVE WIND YAW %f, PITCH %f (%f%% front, %f%% bottom)", p->wind_yaw, p->angle_of_attack,
          pct(p->front_fraction), pct(p->bottom_fraction));
    l.add("MASS = %fkg", p->mass);
    l.add("PARASITIC DRAG = %f M*KG/F, VELOCITY = %fM/F", p->parasitic_drag, p->speed);
    // Both formats take the same three arguments, so a change to one must be made to the other as
    // well.
    l.add(p->stall ? "LIFT = %f M*KG/F (%f), VELOCITY = %fM/F, STALL!!!" : "LIFT = %f M*KG/F (%f), VELOCITY = %fM/F",
          p->lift, p->lift_coefficient, p->speed);
    l.add("OBJECT=(%f,%f,%f), WORLD=(%f,%f,%f)", p->body_force.x, p->body_force.y, p->body_force.z, p->world_force.x,
          p->world_force.y, p->world_force.z);
    return l.count;
  }
  l.add("THROTTLE = %f%% (%f%%) : %f%% (%f%%)", pct(e[0].throttle), pct(e[0].throttle_target), pct(e[1].throttle),
        pct(e[1].throttle_target));
  l.add("THRUST = %f%% (EFF. = %f%%) : THRUST = %f%% (EFF. = %f%%)", e[0].thrust, pct(e[0].efficiency), e[1].thrust,
        pct(e[1].efficiency));
  l.add(p->stall ? "ALT %fm (%ldft), AOA = %f (%f) STALL!" : "ALT %fm (%ldft), AOA = %f (%f)", altitude, feet,
        p->angle_of_attack, p->lift_coefficient);
  l.add("VELOCITY = %fm/f, %fkm/h, %fmi/h, %fnm/h", p->speed, p->speed_kmh, p->speed_kmh / 1.609344f,
        p->speed * 144000.0f / 1856.232f);
  l.add("MACH = %f, G = %f, VAPOR FRAME = %ld", p->mach, p->g, p->vapour_frame);
  // These targets are printed whether or not an autopilot mode is on; the next line tells which.
  l.add("AUTOPILOT YAW = %f, AUTOPILOT PITCH = %f", ap_State.heading_target, ap_State.pitch_target);
  l.add(o && o->autopilot_mode ? "AUTO PILOT MODE" : "NOT IN AUTO PILOT MODE");
  l.add("TURN = %f deg, %f%% (%f%%), TILT = %f deg, %f%% (%f%%)", p->yaw_rate, pct(p->rudder.position),
        pct(p->rudder.target), p->pitch_rate, pct(p->elevator.position), pct(p->elevator.target));
  l.add("AILERON = %f (%f), ELEVATOR = %f (%f), RUDDER = %f(%f)", p->aileron.position, p->aileron.target,
        p->elevator.position, p->elevator.target, p->rudder.position, p->rudder.target);
  l.add("GEAR = %ld", o ? o->gear_up : 0);
  // The square brackets hold what the G curve asks for now, and the values before them what is in
  // effect. They differ while a blackout builds up or fades.
  l.add("BLACKOUT = %ld [%ld], AMOUNT = %f%% [%f%%], CONTROL = %f%%", p->blackout_kind, p->blackout_kind_looked_up,
        pct(p->blackout_amount), pct(p->blackout_target), pct(p->control_authority));
  l.add("CHUTE = %3.0f%% (%3.0f%%)", pct(p->chute.position), pct(p->chute.target));
  // The readout is the stress as a fraction of stress_maximum, and it drops to 0 in the modes that
  // stress() exempts.
  l.add("STRESS = %ld, VIBRATE = %f%%", p->stress, pct(fm_StressReadout));
  return l.count;
}

// Produces six header lines and then ten lines for each engine, 26 when the capacity allows.
// fm_DrawFlightData relies on these counts for its gaps.
int32_t fm_FlightDataLines(char (*out)[FM_PAGE_LINE], int32_t capacity) {
  const _PLANE* p = Plane.instance;
  if (!p || !out) return 0;
  Lines l{out, capacity};
  // A missing hook counts as 0 kg. The mass printed below was summed in the last wing-borne step,
  // so it can differ from these fresh figures.
  float stores = fm_Hooks.stores_mass ? fm_Hooks.stores_mass() : 0.0f;
  float fuel = fm_Hooks.fuel ? fm_Hooks.fuel() : 0.0f;
  float empty = p->params.empty_mass;
  l.add("MASS: %5.2fkg (P=%5.2f, O=%5.2f, I=%5.2f, E=%5.2f)", p->mass, empty, stores, fuel, empty);
  const float lb = 2.20462f;
  l.add("MASS: %5.2flb (P=%5.2f, O=%5.2f, I=%5.2f, E=%5.2f)", p->mass * lb, empty * lb, stores * lb, fuel * lb,
        empty * lb);
  l.add("VELOCITY: %5.5f M/F, %4.3f KM/HR, %4.3f MI/HR, %4.3f NM/HR", p->speed, p->speed_kmh, p->speed_kmh / 1.609344f,
        p->speed * 144000.0f / 1856.232f);
  l.add("VELOCITY: %4.3f KM/HR", p->speed_kmh);
  l.add("ALTITUDE: %5.5f METERS, %5.5f FEET", p->frame.position.y, p->frame.position.y * 3.281f);
  l.add("AOA: %5.5f degrees", p->angle_of_attack);
  for (int32_t i = 0; i < 2; ++i) {
    const _FM_ENGINE& e = p->engines[i];
    l.add(i == 0 ? "ENGINE (LEFT):" : "ENGINE (RIGHT):");
    l.add("THROTTLE : %3.3f%% (%3.3f%%)", pct(e.throttle), pct(e.throttle_target));
    l.add("AIR INTAKE: %3.3f%% (%3.3f%%)", pct(e.intake), pct(e.intake_target));
    l.add("FUEL USAGE : turbine = %3.3f%%, afterburnder = %3.3f%%", pct(e.turbine_usage), pct(e.afterburner_usage));
    l.add("FUEL FLOW : %3.3f%% (turbine = %3.3f%%, afterburnder = %3.3f%%)", pct(e.total_flow), pct(e.turbine_flow),
          pct(e.afterburner_flow));
    // A status outside 0 to 3 is shown as DAMAGED, which keeps the index inside the table.
    l.add("FLAME STATUS : %s",
          e.flame_status >= 0 && e.flame_status < 4 ? kFlameStatus[e.flame_status] : kFlameStatus[3]);
    l.add("FLAME : counter = %ld, level = %3.3f%%, scale = %3.3f%%, flame = %3.3f", e.counter, pct(e.flame_level),
          pct(e.flame_scale), e.flame);
    l.add("RPMS : %3.3f%% (%3.3f%%)", pct(e.rpm), pct(e.rpm_target));
    l.add("TEMPERATURE : %3.3f deg C  [turbine %3.3f (%3.3f), flame %3.3f (%3.3f)]", e.temperature,
          e.turbine_temperature, e.turbine_temperature_target, e.flame_temperature, e.flame_temperature_target);
    l.add("THRUST : %3.3f (PURE = %3.3f, EFFECIENCY = %3.3f)", e.thrust, e.pure_thrust, e.efficiency);
  }
  return l.count;
}

void fm_DrawDebugPage() {
  char lines[FM_PAGE_LINES][FM_PAGE_LINE];
  int32_t n = fm_DebugPageLines(fm_DebugPage, lines, FM_PAGE_LINES);
  // Lines are 10 pixels apart, starting at 8, 8.
  draw_lines(lines, n, 8, 8, 10);
}

void fm_DrawFlightData() {
  char lines[FM_PAGE_LINES][FM_PAGE_LINE];
  int32_t n = fm_FlightDataLines(lines, FM_PAGE_LINES);
  // The header lines, then the two engine blocks at 16-pixel gaps.
  int32_t y = 8;
  for (int32_t i = 0; i < n; ++i) {
    // Index 6 is the left engine's heading and 16 the right one's. The header's last line is at y
    // 48 and the left heading at 64. Adding or removing a line in fm_FlightDataLines means
    // changing these two indexes.
    if (i == 6 || i == 16) y += 8;
    draw_DebugText(8, y, lines[i], 0xffffffu);
    y += 8;
  }
}
