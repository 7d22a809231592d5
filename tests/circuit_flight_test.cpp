// A circuit in host mode, end to end: the whole program run headless in a copy of the demo installation, through
// the menus into the first quick mission, where a pilot at the keyboard takes off from the runway, flies a
// left-hand circuit, lands and stops, ends the mission and goes back through the menus. The pilot's key events are
// recorded; a second run plays the recording and must fly the same ticks to the unit. A second pilot dives into the
// ground after the take-off: the mission fails and the statistics page leads back to the menus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "cockpit/overlay/ovl.h"
#include "combat/goal.h"
#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "frontend/mnu.h"
#include "graphics/fcam.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/session_flags.h"
#include "shell/testkit_dirs.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"
#include "world/dcb.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kUp = 0x26, kDown = 0x28, kLeft = 0x25, kRight = 0x27;
constexpr uint32_t kBrake = 'B', kGear = 'G', kEndMission = 'E';

// One key event of a flight, at a tick counted from the flight's first tick.
struct KeyEvent {
  uint32_t tick;
  uint32_t vk;
  bool down;
  bool operator==(const KeyEvent&) const = default;
};

// What the pilot wants for one tick.
struct Wish {
  float stick_x = 0, stick_y = 0;  // -1 .. 1: right and nose up positive
  float throttle = -1;             // the throttle setting, or -1 to leave it
  bool brake = false, gear = false, end_mission = false, leave = false;
};

float wrap180(float a) {
  while (a >= 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float degrees(int32_t a) {
  return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(a) << 7) >> 7) * 360.0f / 33554432.0f;
}

// The pilot: from what the aircraft shows it wishes one tick of controls. It flies a left-hand circuit from the
// runway it starts on (heading north): take-off, climb, downwind 4 km west, base turn, approach, flare, touchdown,
// roll-out on the brakes, then END_MISSION and the statistics page's way out.
struct Pilot {
  float runway_x = 0, runway_z = 0;  // metres: the runway's line and its southern end
  float ground = 0;                  // metres: the runway's height
  int32_t phase = 0, phase_ticks = 0;
  bool gear_up_sent = false, gear_down_sent = false;
  bool dive = false;  // after the take-off the stick goes forward into the ground

  void steer(const _PLANE* p, const DCB* o, float heading, float height, float kmh, Wish* w) const {
    float yaw = degrees(o->attitude.yaw), pitch = degrees(o->attitude.pitch), roll = degrees(o->attitude.roll);
    float roll_target = clampf(-wrap180(heading - yaw) * 1.5f, -40, 40);
    w->stick_x = clampf(-(roll_target - roll) * 0.04f, -1, 1);
    float climb = clampf((height - (p->frame.position.y - ground)) * 0.03f, -6, 10);
    float pitch_target = climb + 4.0f + std::fabs(roll) * 0.08f;
    w->stick_y = clampf((pitch_target - pitch) * 0.25f - p->pitch_rate * 4.0f, -1, 1);
    w->throttle = clampf(1.0f + (kmh - p->speed_kmh) * 0.02f, 0.0f, 1.85f);
  }

  Wish step(const _PLANE* p, const _PLAYER_DCB* o) {
    Wish w;
    ++phase_ticks;
    float x = p->frame.position.x, z = p->frame.position.z, above = p->frame.position.y - ground;
    switch (phase) {
      case 0:  // the take-off roll
        w.throttle = 1.85f;
        if (p->speed_kmh >= 300) w.stick_y = 0.6f;
        if (!o->on_ground && above > 20) next();
        break;
      case 1:  // the climb out; the gear comes up
        if (dive) {
          w.throttle = 1.85f;
          w.stick_y = phase_ticks < 80 ? 0.3f : -1.0f;
          break;
        }
        steer(p, o, 0, 300, 450, &w);
        if (!gear_up_sent && above > 40) w.gear = gear_up_sent = true;
        if (z > runway_z + 4000) next();
        break;
      case 2:  // the turn onto the downwind leg
        steer(p, o, 180, 300, 450, &w);
        if (std::fabs(wrap180(degrees(o->attitude.yaw) - 180)) < 5) next();
        break;
      case 3:  // downwind, past the runway's end
        steer(p, o, 180 + clampf((x - (runway_x - 4000)) * 0.02f, -30, 30), 300, 400, &w);
        if (z < runway_z - 5000) next();
        break;
      case 4:  // the turn onto the runway's line
        steer(p, o, 0, 250, 380, &w);
        if (std::fabs(wrap180(degrees(o->attitude.yaw))) < 20) next();
        break;
      case 5: {  // the approach down to the threshold
        float glide = clampf((runway_z + 300 - z) * 0.05f, 0, 250);
        steer(p, o, clampf((runway_x - x) * 0.05f, -25, 25), glide, 330, &w);
        if (!gear_down_sent) w.gear = gear_down_sent = true;
        if (above < 8) next();
        break;
      }
      case 6:  // the flare and the touchdown
        steer(p, o, clampf((runway_x - x) * 0.05f, -10, 10), 0, 0, &w);
        w.throttle = 0;
        w.stick_y = clampf((6.0f - degrees(o->attitude.pitch)) * 0.2f, -1, 1);
        if (o->on_ground && phase_ticks > 10) next();
        break;
      case 7:  // the roll-out on the brakes
        w.throttle = 0;
        w.brake = true;
        if (p->speed_kmh < 1 && phase_ticks > 40) next();
        break;
      case 8:  // stopped: END_MISSION opens the statistics page, whose Esc leaves the flight
        w.throttle = 0;
        w.end_mission = phase_ticks == 20;
        w.leave = phase_ticks == 60;
        break;
      case 9:  // killed: the statistics page is up; its Esc leaves the flight
        w.leave = phase_ticks == 60;
        break;
      default: break;
    }
    return w;
  }
  void next() {
    ++phase;
    phase_ticks = 0;
  }
};

// The keyboard between the pilot and the game: a held arrow key moves the stick from 0.1 by 0.05 a tick, so the
// pilot holds a key while the stick is short of the wish and lets go when it would overshoot; the throttle takes
// the nearest of the number keys' settings.
struct Hands {
  struct Axis {
    uint32_t minus, plus;
    int32_t held = 0;  // -1, 0, 1
    float value = 0;   // the stick as the held key has moved it
  };
  Axis roll{kLeft, kRight}, pitch{kUp, kDown};
  uint32_t throttle_key = 0;
  bool brake = false;
  std::vector<KeyEvent>* out = nullptr;
  uint32_t tick = 0;

  void key(uint32_t vk, bool down) { out->push_back({tick, vk, down}); }
  void tap(uint32_t vk) {
    key(vk, true);
    key(vk, false);
  }
  void axis(Axis* a, float wish) {
    int32_t dir = wish > 0.05f ? 1 : (wish < -0.05f ? -1 : 0);
    if (dir == a->held && dir != 0) {
      if (a->value + 0.05f > std::fabs(wish) + 0.1f) {
        key(dir > 0 ? a->plus : a->minus, false);
        a->held = 0;
        a->value = 0;
      } else {
        a->value = std::fmin(a->value + 0.05f, 1.0f);
      }
      return;
    }
    if (a->held != 0) key(a->held > 0 ? a->plus : a->minus, false);
    a->held = dir;
    a->value = dir ? 0.1f : 0;
    if (dir) key(dir > 0 ? a->plus : a->minus, true);
  }
  void act(const Wish& w) {
    axis(&roll, w.stick_x);
    axis(&pitch, w.stick_y);
    if (w.throttle >= 0) {
      struct Setting {
        float value;
        uint32_t vk;
      };
      static const Setting settings[] = {{0, '6'}, {0.35f, '7'}, {0.7f, '8'}, {0.85f, '9'}, {1.0f, '0'}, {1.85f, 0x08}};
      const Setting* best = &settings[0];
      for (const Setting& s : settings)
        if (std::fabs(s.value - w.throttle) < std::fabs(best->value - w.throttle)) best = &s;
      if (best->vk != throttle_key) {
        throttle_key = best->vk;
        tap(best->vk);
      }
    }
    if (w.brake != brake) {
      brake = w.brake;
      key(kBrake, brake);
    }
    if (w.gear) tap(kGear);
    if (w.end_mission) tap(kEndMission);
    if (w.leave) tap(VK_ESCAPE);
  }
};

// One whole run: the flight flown by the pilot or from a recording, what was seen.
struct CircuitRun {
  bool replay = false;
  std::vector<KeyEvent> recording;  // written by the pilot's run, read by the replay
  size_t replay_next = 0;
  Pilot pilot;
  Hands hands;
  uint32_t flight_tick = 0;
  std::ostringstream dump;  // every tick of the flight
  // What the flight showed.
  int32_t landings = 0, crashes = 0, highest_phase = 0, landings_before = 0, crashes_before = 0;
  float highest_m = 0, lowest_x_m = 0;
  bool counters_taken = false;
  int32_t result_after_death = 0, page_after_death = -1;
  WholeRun whole;  // the program's run: the menus' path and the screens entered
};
CircuitRun* g_run = nullptr;

void press(uint32_t vk, bool down) { plat_TestKeyEvent(app_State.main_window, vk, down); }

// The menus' keys: out of the intro, the single mission, its briefing, into the flight; once the flight has been,
// back out.
std::vector<PathStep> menu_path() {
  return {{&mnu_MainMenu, 40, {VK_ESCAPE}},       {&mnu_MainMenu, 200, {'S'}}, {&mnu_QuickMisScreen, 80, {VK_RETURN}},
          {&mnu_MisBriefScreen, 80, {VK_RETURN}}, {&client_HostMode, 0, {}},   {&mnu_MisBriefScreen, 80, {VK_ESCAPE}},
          {&mnu_QuickMisScreen, 80, {VK_ESCAPE}}, {&mnu_MainMenu, 80, {'E'}}};
}

// Ticks from entering the flight to the pilot's first look (the start-of-flight sequence runs first).
constexpr uint32_t kSettle = 240;

void flight_tick() {
  CircuitRun& r = *g_run;
  auto* o = static_cast<_PLAYER_DCB*>(Player.object);
  const _PLANE* p = Plane.instance;
  uint32_t t = r.flight_tick++;
  if (o) {
    char line[160];
    std::snprintf(line, sizeof line, "%u %d %d %d %d %d %d %d\n", t, o->position.x, o->position.y, o->position.z,
                  o->attitude.yaw, o->attitude.pitch, o->attitude.roll, o->on_ground);
    r.dump << line;
    // The counters count on over the program's runs in this process: this flight's share.
    if (!r.counters_taken) {
      r.counters_taken = true;
      r.landings_before = Player.landings;
      r.crashes_before = Player.crashes;
    }
    r.landings = Player.landings - r.landings_before;
    r.crashes = Player.crashes - r.crashes_before;
  }
  if (r.replay) {
    while (r.replay_next < r.recording.size() && r.recording[r.replay_next].tick <= t) {
      const KeyEvent& k = r.recording[r.replay_next++];
      press(k.vk, k.down);
    }
    return;
  }
  if (!o || !p || t < kSettle) return;
  if (t == kSettle) {
    _FVEC start;
    fcam_PositionToMetres3(&o->position, &start);
    r.pilot.runway_x = start.x;
    r.pilot.runway_z = start.z - 200 / 3.281f;
    r.pilot.ground = start.y;
  }
  if (o->think != player_Think && r.pilot.phase < 8) {
    if (!r.pilot.dive) return;
    // The aircraft is gone: what the mission shows, then the way out.
    r.pilot.phase = 9;
    r.pilot.phase_ticks = 0;
    r.result_after_death = goal_MissionResult();
    r.page_after_death = ovl_CurrentPageNumber();
  }
  Wish w = r.pilot.step(p, o);
  r.highest_phase = r.pilot.phase;
  r.highest_m = std::fmax(r.highest_m, p->frame.position.y - r.pilot.ground);
  r.lowest_x_m = std::fmin(r.lowest_x_m, p->frame.position.x - r.pilot.runway_x);
  size_t before = r.recording.size();
  r.hands.out = &r.recording;
  r.hands.tick = t;
  r.hands.act(w);
  for (size_t i = before; i < r.recording.size(); ++i) press(r.recording[i].vk, r.recording[i].down);
}

// The pilot's hands on every tick of the flight.
void watch_flight() {
  if (run_Screen() == &client_HostMode) flight_tick();
}

// Each run in a copy of the demo installation of its own.
class CircuitFlight : public DemoCopy {
 protected:
  void TearDown() override {
    g_run = nullptr;
    DemoCopy::TearDown();
  }
  // The whole program once, from its start to its exit, in a fresh copy.
  int32_t play(CircuitRun* run) {
    if (g_run) fresh_copy();
    g_run = run;
    run->whole.path = menu_path();
    run->whole.watch = watch_flight;
    run->whole.give_up_tick = 60000;
    return run_Play(&run->whole);
  }
};

TEST_F(CircuitFlight, TheFirstQuickMissionFliesACircuitLandsAndReplaysTickForTick) {
  CircuitRun flown;
  int32_t code = play(&flown);
  std::ofstream(std::string(ZPH_BINARY_DIR) + "/circuit_flight.txt") << flown.dump.str();
  EXPECT_FALSE(flown.whole.gave_up) << "the program ended by its own exit";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(flown.highest_phase, 8) << "the pilot reached the stop (build/circuit_flight.txt)";
  EXPECT_GT(flown.highest_m, 200.0f) << "the circuit's height";
  EXPECT_LT(flown.lowest_x_m, -3000.0f) << "the downwind leg lies west of the runway";
  EXPECT_EQ(flown.landings, 1) << "the touchdown counted as a landing";
  EXPECT_EQ(flown.crashes, 0);
  // The screens: into the flight and back through the briefing and the quick missions to the main menu.
  EXPECT_TRUE(run_EnteredInOrder(flown.whole.screens,
                                 {&mnu_MainMenu, &mnu_QuickMisScreen, &mnu_MisBriefScreen, &client_HostMode,
                                  &mnu_MisBriefScreen, &mnu_QuickMisScreen, &mnu_MainMenu}))
      << "screens entered in order";

  CircuitRun replayed;
  replayed.replay = true;
  replayed.recording = flown.recording;
  EXPECT_EQ(play(&replayed), 0);
  std::ofstream(std::string(ZPH_BINARY_DIR) + "/circuit_flight_replay.txt") << replayed.dump.str();
  EXPECT_TRUE(replayed.whole.screens == flown.whole.screens) << "the same screens";
  EXPECT_TRUE(replayed.dump.str() == flown.dump.str()) << "the replay flies the same ticks";
}

TEST_F(CircuitFlight, ADiveIntoTheGroundFailsTheMissionAndTheStatisticsPageLeadsBack) {
  CircuitRun run;
  run.pilot.dive = true;
  EXPECT_EQ(play(&run), 0);
  EXPECT_FALSE(run.whole.gave_up);
  EXPECT_EQ(run.highest_phase, 9) << "the aircraft crashed (build/circuit_flight.txt)";
  EXPECT_EQ(run.crashes, 1);
  EXPECT_EQ(run.landings, 0);
  EXPECT_EQ(run.result_after_death, 2) << "the mission failed";
  EXPECT_EQ(run.page_after_death, 4) << "the statistics page";
  EXPECT_TRUE(run_EnteredInOrder(run.whole.screens,
                                 {&client_HostMode, &mnu_MisBriefScreen, &mnu_QuickMisScreen, &mnu_MainMenu}))
      << "back through the menus";
}

}  // namespace
