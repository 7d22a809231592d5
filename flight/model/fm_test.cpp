// The flight model and the damage model against the class's numbers, over flat ground at height 0.
#include "flight/model/fm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "flight/model/fm_class.h"
#include "flight/model/fm_zephr.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/fcam_plane.h"
#include "shell/app_profile.h"
#include "shell/input_packet.h"
#include "shell/rnd.h"
#include "shell/settings.h"
#include "world/dcb.h"

namespace {

// The ordnance manager as the flight model sees it.
struct FakeStores {
  // When false, has_manager answers 0 and an engine step leaves the throttle where it was.
  bool exists = true;
  float fuel = 0, capacity = 0;
  // Running total of the kilograms asked for, kept apart from the fuel left, so one step's
  // consumption can be measured by zeroing it first.
  float used = 0;
  int32_t self_destructs = 0;
  int32_t hit_count = 0;
};
FakeStores g_stores;

// Starts from an empty hook table, then installs captureless lambdas that read g_stores at the
// moment of the call. A test can therefore change the fuel, the hit count or the manager's
// existence between two steps without installing the hooks again.
void make_hooks() {
  fm_Hooks = _FM_HOOKS{};
  fm_Hooks.has_manager = [] { return g_stores.exists ? 1 : 0; };
  fm_Hooks.finish_loadout = [](float fuel) { g_stores.fuel = g_stores.capacity = fuel; };
  fm_Hooks.fuel = [] { return g_stores.fuel; };
  fm_Hooks.use_fuel = [](float kg) {
    // The whole request is counted even when the tank holds less, while the tank itself stops at
    // 0: with 0.1 kg left and 0.25 kg asked for, used grows by 0.25 and fuel becomes 0.
    g_stores.used += kg;
    g_stores.fuel = g_stores.fuel > kg ? g_stores.fuel - kg : 0;
  };
  fm_Hooks.queue_self_destruct = [] { g_stores.self_destructs++; };
  fm_Hooks.hit_count = [](int32_t) { return g_stores.hit_count; };
}

// Gives each test a freshly reset ZEPHR parked on the ground. The model works on globals (Plane,
// Player, InputPacket, fm_Hooks), and some of them point into this fixture's class_ and object_,
// so SetUp rebuilds them and TearDown releases the instance and clears the pointers before the
// fixture dies. The hooks go in before the class is selected and reset, because the reset aircraft
// is expected to have its fuel loaded through them.
class FlightModel : public ::testing::Test {
 protected:
  void SetUp() override {
    g_stores = FakeStores{};
    make_hooks();
    std::memset(&Player, 0, sizeof Player);
    class_ = _PLANE_CLASS{};
    // class_ was zeroed just above, so copying at most size - 1 characters leaves the name
    // terminated.
    std::strncpy(class_.name, "ZEPHR", sizeof class_.name - 1);
    class_.instance_size = FM_PLANE_INSTANCE_SIZE;
    // One bit for each system that can fail: bits 1 to 11, 13 and 16 to 18 are set, so systems 0,
    // 12, 14 and 15 cannot fail. The random damage test repeats this mask and must change with it.
    class_.damage_mask = 0x72ffe;
    class_.slots.init = fm_ClassInit;
    class_.sound_sets[0] = 0x0d;
    class_.sound_sets[1] = 0x0f;
    class_.sound_sets[2] = 0x0b;
    class_.params = &fm_ZephrParams;
    class_.index = -1;
    // A fatal assertion, because the reset and the tests dereference the instance that this call
    // provides.
    ASSERT_NE(plane_SelectClass(&class_), nullptr);
    object_ = _PLAYER_DCB{};
    object_.on_ground = 1;
    Player.object = &object_;
    fm_ClassReset();
    InputPacket = _INPUT_PACKET{};
    InputPacket.input_flags = INPUT_CLEAR_FLAGS;
    // Flameouts and unbalanced loads stay off so that they cannot disturb the thrust and attitude
    // figures; blackouts are on because the blackout test needs them.
    settings_Current.flameouts = 0;
    settings_Current.unbalanced = 0;
    fm_SessionBlackouts = 1;
  }
  void TearDown() override {
    plane_ReleaseInstance();
    Player.object = nullptr;
    fm_Hooks = _FM_HOOKS{};
  }
  _PLANE* p() { return Plane.instance; }
  // In the air with the gear up and locked.
  void airborne() {
    object_.on_ground = 0;
    // Target and position are both 1, so the gear is up and has nowhere to move.
    p()->gear = {1, 1};
    p()->frame.position.y = 1000;
    // One step brings the mode flags and the air density into line with the new height and gear.
    // It also advances the rest of the model by a tick, so tests set the values they measure after
    // this call.
    fm_PhysicsStep(&InputPacket);
  }

  _PLANE_CLASS class_{};
  _PLAYER_DCB object_{};
};

TEST_F(FlightModel, AResetAircraftAtRestHasNoLiftOrDragAndItsCanopyClosesIn200Ticks) {
  EXPECT_EQ(p()->mode_flags, FM_RESET_FLAGS);
  EXPECT_EQ(g_stores.fuel, 3556.0f);
  EXPECT_EQ(p()->canopy.position, 1.0f);
  // The canopy closes by 0.005 a tick from 1. After 199 ticks about 0.005 is left, after 200 only
  // rounding error, and the next step lands on exactly 0, which is why the checks go from near to
  // equal.
  for (int i = 0; i < 199; ++i) fm_PhysicsStep(&InputPacket);
  EXPECT_GT(p()->canopy.position, 0.0f);
  EXPECT_EQ(p()->front_fraction, 1.0f);
  EXPECT_EQ(p()->lift, 0.0f);
  EXPECT_EQ(p()->parasitic_drag, 0.0f);
  EXPECT_EQ(p()->speed, 0.0f);
  EXPECT_EQ(p()->g, 1.0f);
  EXPECT_NE(p()->mode_flags & FM_ON_GROUND, 0u);
  fm_PhysicsStep(&InputPacket);
  EXPECT_NEAR(p()->canopy.position, 0.0f, 1e-6f);
  fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(p()->canopy.position, 0.0f);
  // The parked aircraft stays where it stands.
  EXPECT_EQ(p()->frame.position.x, 0.0f);
  EXPECT_EQ(p()->frame.position.z, 0.0f);
}

TEST_F(FlightModel, GearHalfwayIsNeitherDownNorUpSoNoWeaponCanFire) {
  struct Case {
    float position;
    uint32_t flags;
    uint8_t byte;
  };
  for (const Case& c : {Case{0.5f, 0, 0}, Case{0.0f, FM_GEAR_DOWN, 0}, Case{1.0f, FM_GEAR_UP, 0x40}}) {
    // Target equals position, so the step cannot move the gear away from the value under test.
    p()->gear = {c.position, c.position};
    // A value that is none of the expected bytes, so a step that failed to write gear_up would
    // show.
    object_.gear_up = 0x55;
    fm_PhysicsStep(&InputPacket);
    EXPECT_EQ(p()->mode_flags & (FM_GEAR_DOWN | FM_GEAR_UP), c.flags) << c.position;
    EXPECT_EQ(object_.gear_up, c.byte) << c.position;
  }
}

TEST_F(FlightModel, RelativeWindYawOf90DegreesStallsAndLiftFallsPast37Degrees) {
  airborne();
  // Momentum is mass times velocity, so it is set together with the speed; otherwise the two would
  // disagree within the step.
  p()->momentum = {0, 0, 3.0f * p()->mass};
  p()->speed = 3;
  p()->wind_yaw = 90;
  // Lift and stall start at the opposite of what is expected, so the checks prove that the step
  // wrote them.
  p()->lift = 123;
  p()->stall = 0;
  fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(p()->lift, 0.0f);
  EXPECT_EQ(p()->stall, 1);
  // Effective angle = flaps x 5 + angle of attack - 3.5; gear up.
  p()->flaps = {0, 0};
  struct Case {
    float effective, coefficient;
  };
  // Points on the gear-up lift curve. 48.5 is halfway from 37 (1) to 60 (0.2) and gives 0.6; 95 is
  // halfway from 60 (0.2) to 130 (0) and gives 0.1.
  for (const Case& c : {Case{30, 1}, Case{37, 1}, Case{48.5f, 0.6f}, Case{60, 0.2f}, Case{95, 0.1f}}) {
    // The step changes the motion, so each case puts back the same 3 metres a tick straight ahead.
    p()->momentum = {0, 0, 3.0f * p()->mass};
    p()->speed = 3;
    p()->wind_yaw = 0;
    p()->front_fraction = 1;
    // Undoes the class's incidence of -3.5 with the flaps at 0: an effective 30 needs an angle of
    // attack of 33.5.
    p()->angle_of_attack = c.effective + 3.5f;
    fm_PhysicsStep(&InputPacket);
    EXPECT_NEAR(p()->lift_coefficient, c.coefficient, 1e-5f) << c.effective;
    // Coefficient times the gear-up positive lift factor 1.8, times half the density times speed
    // squared, times the wing area 110.
    float expected = c.coefficient * 1.8f * 0.5f * p()->speed * p()->speed * p()->air_density * 110.0f;
    EXPECT_NEAR(p()->lift, expected, expected * 1e-4f) << c.effective;
  }
}

TEST_F(FlightModel, NineGBreaksTheAircraftUpAfter1600TicksAndAsksForItOnce) {
  airborne();
  p()->stress = 0;
  // Stress rises by 1 a tick at 9 G and the limit is 1600, so 1599 steps stop one short of it. The
  // G is written before each step so that each one sees 9, whatever the step before made of it.
  for (int i = 0; i < 1599; ++i) {
    p()->g = 9;
    fm_PhysicsStep(&InputPacket);
  }
  EXPECT_EQ(p()->stress, 1599);
  EXPECT_EQ(g_stores.self_destructs, 0);
  // The first of these steps reaches 1600 and asks for the self-destruct; the other 99 stay at the
  // limit and do not ask again.
  for (int i = 0; i < 100; ++i) {
    p()->g = 9;
    fm_PhysicsStep(&InputPacket);
  }
  EXPECT_EQ(p()->stress, 1600);
  EXPECT_FLOAT_EQ(fm_StressReadout, 1.0f);
  EXPECT_EQ(g_stores.self_destructs, 1);
  // Recovering and overstressing again still asks only once, until a reset.
  for (int i = 0; i < 10; ++i) {
    p()->g = 1;
    fm_PhysicsStep(&InputPacket);
  }
  EXPECT_EQ(p()->stress, 1570);
  for (int i = 0; i < 40; ++i) {
    p()->g = 9;
    fm_PhysicsStep(&InputPacket);
  }
  EXPECT_EQ(g_stores.self_destructs, 1);
  fm_ClassReset();
  EXPECT_EQ(p()->stress, 0);
  airborne();
  // One tick short of the limit, so a single step shows that the reset has armed the request
  // again.
  p()->stress = 1599;
  p()->g = 9;
  fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(g_stores.self_destructs, 2);
}

TEST_F(FlightModel, OverstressLimits) {
  struct Case {
    const char* what;
    bool ground, gear_up;
    float altitude, kmh, mach, g;
    int32_t after;  // from 10
  };
  // Each case starts from a stress of 10: 11 means the air increment of 1, 15 the ground increment
  // of 5, and 7 the recovery of 3. The rows sit on both sides of each limit. -4 G and Mach 2.3
  // already count as overstress, and above 4000 m the Mach limit replaces the speed limit, so 2500
  // km/h at Mach 2.29 recovers.
  const Case cases[] = {
      {"8.8 G recovers", false, true, 1000, 500, 0.4f, 8.8f, 7},
      {"9 G", false, true, 1000, 500, 0.4f, 9, 11},
      {"-4 G", false, true, 1000, 500, 0.4f, -4, 11},
      {"-3.9 G", false, true, 1000, 500, 0.4f, -3.9f, 7},
      {"ground 421", true, false, 0, 421, 0.3f, 1, 15},
      {"ground 419", true, false, 0, 419, 0.3f, 1, 7},
      {"gear down 651", false, false, 1000, 651, 0.5f, 1, 11},
      {"gear down 649", false, false, 1000, 649, 0.5f, 1, 7},
      {"low 1501", false, true, 4000, 1501, 1.2f, 1, 11},
      {"low 1499", false, true, 4000, 1499, 1.2f, 1, 7},
      {"high Mach 2.3", false, true, 4001, 2500, 2.3f, 1, 11},
      {"high Mach 2.29", false, true, 4001, 2500, 2.29f, 1, 7},
  };
  for (const Case& c : cases) {
    // The flags are set to match object_ and the gear, so the result does not depend on when the
    // step refreshes them.
    if (c.ground)
      p()->mode_flags |= FM_ON_GROUND;
    else
      p()->mode_flags &= ~FM_ON_GROUND;
    p()->gear = c.gear_up ? _FM_ACTUATOR{1, 1} : _FM_ACTUATOR{0, 0};
    p()->mode_flags = (p()->mode_flags & ~FM_GEAR_UP) | (c.gear_up ? uint32_t{FM_GEAR_UP} : 0u);
    object_.on_ground = c.ground;
    p()->frame.position.y = c.altitude;
    p()->speed_kmh = c.kmh;
    p()->mach = c.mach;
    p()->g = c.g;
    p()->stress = 10;
    fm_PhysicsStep(&InputPacket);
    EXPECT_EQ(p()->stress, c.after) << c.what;
  }
  // A step that would reach 0 or less stops at 0; no stress without the pilot.
  p()->stress = 2;
  p()->g = 1;
  p()->speed_kmh = 100;
  fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(p()->stress, 0);
  p()->mode_flags |= FM_PILOTLESS;
  // Without a pilot the stress drops from 500 to 0 in one step instead of by 3, even at 9 G.
  p()->stress = 500;
  p()->g = 9;
  fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(p()->stress, 0);
  EXPECT_EQ(fm_StressReadout, 0.0f);
}

TEST_F(FlightModel, MachAndAir) {
  EXPECT_NEAR(fm_MachNumber(0, 8.5f), 0.99f, 0.005f);
  // Speeds are metres per tick at 40 ticks a second: 8.5 is 340 m/s, or about 659 knots. Times the
  // sea-level factor 0.0015 that is Mach 0.989.
  float knots = 8.5f * 40 * 3600 * 0.000538757653f;
  struct Case {
    float feet, factor;
  };
  // Heights between two table points check the interpolation: 12500 ft is halfway from 0 to 25000
  // and takes the mean of their factors. Heights outside the table hold the end values.
  for (const Case& c :
       {Case{-100, 0.0015f}, Case{0, 0.0015f}, Case{12500, (0.0015f + 0.002333f) / 2}, Case{25000, 0.002333f},
        Case{62500, (0.003892f + 0.0065f) / 2}, Case{100000, 0.011375f}, Case{150000, 0.011375f}})
    EXPECT_NEAR(fm_MachNumber(c.feet / 3.281f, 8.5f), knots * c.factor, knots * c.factor * 2e-3f) << c.feet;
  EXPECT_FLOAT_EQ(fm_AirDensityRatio(0), 1.0f);
  // At these heights the ratio falls to a quarter for each 12192 m, but at 40000 m it is exactly 0
  // and not the 0.01 that further quartering would give.
  EXPECT_FLOAT_EQ(fm_AirDensityRatio(12192), 0.25f);
  EXPECT_FLOAT_EQ(fm_AirDensityRatio(24384), 0.0625f);
  EXPECT_FLOAT_EQ(fm_AirDensityRatio(40000), 0.0f);
  EXPECT_FLOAT_EQ(fm_AirDensity(12192), 0.25f * 1.225f);
}

// Runs one engine to its throttle and answers it.
_FM_ENGINE settled_engine(float throttle, float altitude_m, int32_t status) {
  _FM_ENGINE e{};
  // Throttle and intake start at their targets, so one step already gives the steady thrust. The
  // engine is a local one, but the height comes from the shared plane and stays changed after the
  // call.
  e.throttle_target = e.throttle = throttle;
  e.intake_target = e.intake = 1;
  e.flame_status = status;
  Plane.instance->frame.position.y = altitude_m;
  fm_EngineStep(&e, &fm_ZephrParams.engine);
  return e;
}

TEST_F(FlightModel, FuelFlowsAndThrust) {
  airborne();
  g_stores.fuel = 1000;
  struct Case {
    float throttle;
    bool leak;
    float used;
  };
  // Consumption of both engines for one tick. Full dry throttle burns 2 x 0.024694 kg; full
  // afterburner burns 2 x (0.024694 + 0.098776) = 0.24694 kg; a leak multiplies that by 8.
  for (const Case& c : {Case{1.0f, false, 0.049388f}, Case{1.85f, false, 0.24694f}, Case{1.85f, true, 8 * 0.24694f}}) {
    fm_Repair();
    if (c.leak) player_FailSystem(FM_SYS_FUEL_LEAK);
    for (_FM_ENGINE& e : p()->engines) e.throttle_target = e.throttle = c.throttle;
    g_stores.used = 0;
    fm_PhysicsStep(&InputPacket);
    EXPECT_NEAR(g_stores.used, c.used, 1e-6f) << c.throttle << c.leak;
  }
  fm_Repair();
  EXPECT_NEAR(settled_engine(1.0f, 0, FM_FLAME_OK).thrust, 45.0f, 1e-4f);
  EXPECT_NEAR(settled_engine(1.85f, 0, FM_FLAME_OK).thrust, 70.0f, 1e-4f);
  _FM_ENGINE damaged = settled_engine(1.85f, 0, FM_FLAME_DAMAGED);
  // The flame flickers as the absolute cosine of a phase that moves 8 degrees a step, so the first
  // step gives cos 8 = 0.990. A damaged engine yields half its thrust times that, about 34.7.
  EXPECT_NEAR(damaged.thrust, 70.0f * damaged.flame * 0.5f, 1e-4f);
  EXPECT_NEAR(damaged.flame, std::fabs(std::cos(8.0f * 0.017453292f)), 1e-5f);
  // The efficiency table is in feet and the plane's height in metres. At 50000 ft the efficiency
  // is 0.5, which halves 70 to 35.
  _FM_ENGINE high = settled_engine(1.85f, 50000 / 3.281f, FM_FLAME_OK);
  EXPECT_NEAR(high.efficiency, 0.5f, 1e-4f);
  EXPECT_NEAR(high.thrust, 35.0f, 1e-3f);
  // Closed intakes give 0.6 of the thrust.
  _FM_ENGINE closed{};
  closed.throttle_target = closed.throttle = 1;
  Plane.instance->frame.position.y = 0;
  fm_EngineStep(&closed, &fm_ZephrParams.engine);
  EXPECT_NEAR(closed.thrust, 45.0f * 0.6f, 1e-4f);
  // Without a manager nothing moves.
  g_stores.exists = false;
  _FM_ENGINE idle{};
  idle.throttle_target = 1;
  fm_EngineStep(&idle, &fm_ZephrParams.engine);
  EXPECT_EQ(idle.throttle, 0.0f);
}

TEST_F(FlightModel, AnEmptyTankDrivesBothThrottlesDownAtAQuarterRateAndPutsTheFlameOut) {
  airborne();
  for (_FM_ENGINE& e : p()->engines) e.throttle_target = e.throttle = 1;
  g_stores.fuel = 1000;
  // One step with fuel lights the flame; the next one, with the tank empty, starts the run-down.
  fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(p()->engines[0].flame_level, 1.0f);
  g_stores.fuel = 0;
  fm_PhysicsStep(&InputPacket);
  for (const _FM_ENGINE& e : p()->engines) {
    EXPECT_EQ(e.throttle_target, 0.0f);
    // A quarter of the throttle rate 0.012 is 0.003 a tick.
    EXPECT_NEAR(e.throttle, 1.0f - 0.003f, 1e-6f);
  }
  // Counts the empty step already made. 1 / 0.003 is 333.3, so the throttle reaches 0 on about the
  // 334th tick; the range of 333 to 335 leaves room for rounding.
  int ticks = 1;
  while (p()->engines[1].flame_level != 0 && ticks < 1000) {
    fm_PhysicsStep(&InputPacket);
    ++ticks;
  }
  EXPECT_EQ(p()->engines[0].throttle, 0.0f);
  EXPECT_EQ(p()->engines[0].total_flow, 0.0f);
  EXPECT_EQ(p()->engines[0].flame, 0.0f);
  EXPECT_GE(ticks, 333);
  EXPECT_LE(ticks, 335);
}

// The rotate-add generator of the random damage, replicated.
uint32_t rotate_add(uint32_t x) { return std::rotl(std::rotl(x, 11) + x, 3); }

TEST_F(FlightModel, RandomDamageDrawsTheHitCountAndFailsOnlyMaskedSystemsBelow19) {
  g_stores.hit_count = 3;
  for (int round = 0; round < 40; ++round) {
    fm_Repair();
    // Returns the generator's current value, from which the replica can work out the draws the
    // damage is about to make.
    uint32_t x = rnd_RotateNext();
    std::vector<int32_t> expected;
    for (int i = 0; i < 3; ++i) {
      x = rotate_add(x);
      // The low five bits give 0 to 31. Numbers from 19 up, or those outside the mask, use up a
      // draw without failing anything.
      int32_t n = static_cast<int32_t>(x & 0x1f);
      if (n < FM_SYSTEMS && (0x72ffeu & (1u << n))) {
        expected.push_back(n);
        if (n == FM_SYS_RUDDER) expected.push_back(FM_SYS_AIR_BRAKES);
      }
    }
    player_RandomDamage(5);
    // The next number follows directly on the third draw, which shows that exactly three were
    // taken.
    EXPECT_EQ(rnd_RotateNext(), rotate_add(x)) << "three draws";
    for (int32_t n = 0; n < FM_SYSTEMS; ++n) {
      bool want = std::find(expected.begin(), expected.end(), n) != expected.end();
      EXPECT_EQ(fm_Failed(n), want) << "round " << round << " system " << n;
    }
    // The flag speaks for the whole hit: it is 1 if any of the draws failed a system, even when
    // the last one did not.
    EXPECT_EQ(Player.failures.newly_failed, expected.empty() ? 0 : 1);
  }
  // A type outside 0..38 has no hit count.
  fm_Repair();
  uint32_t x = rnd_RotateNext();
  // The next value follows directly on x, so nothing was drawn although the hook would still
  // answer 3.
  player_RandomDamage(39);
  EXPECT_EQ(rnd_RotateNext(), rotate_add(x));
}

TEST_F(FlightModel, FailuresAndRepair) {
  // Systems 0 and 14 never fail on this class; numbers outside 0..18 do nothing.
  for (int32_t n : {0, 14, -1, 19, 31}) {
    player_FailSystem(n);
    EXPECT_EQ(Player.failures.newly_failed, n >= 0 && n < 19 ? 0 : Player.failures.newly_failed);
    EXPECT_FALSE(fm_Failed(n)) << n;
  }
  // The rudder takes the air brakes with it; the flag follows the rudder alone.
  player_FailSystem(FM_SYS_AIR_BRAKES);
  EXPECT_EQ(Player.failures.newly_failed, 1);
  // The air brakes have already failed here, yet the flag is 1 because the rudder itself is new.
  // Failing the rudder a second time gives 0.
  player_FailSystem(FM_SYS_RUDDER);
  EXPECT_TRUE(fm_Failed(FM_SYS_RUDDER));
  EXPECT_TRUE(fm_Failed(FM_SYS_AIR_BRAKES));
  EXPECT_EQ(Player.failures.newly_failed, 1);
  player_FailSystem(FM_SYS_RUDDER);
  EXPECT_EQ(Player.failures.newly_failed, 0);
  fm_Repair();
  player_FailSystem(FM_SYS_RUDDER);
  EXPECT_TRUE(fm_Failed(FM_SYS_AIR_BRAKES));
  EXPECT_EQ(Player.failures.newly_failed, 1);
  // The ailerons draw a bias once; the repair clears it.
  player_FailSystem(FM_SYS_AILERONS);
  int32_t bias = Player.failures.aileron_bias;
  EXPECT_GE(bias, -0x7fff);
  EXPECT_LE(bias, 0x8000);
  // Failing the ailerons again must keep the first bias, or the aircraft's roll would change with
  // each further hit.
  player_FailSystem(FM_SYS_AILERONS);
  EXPECT_EQ(Player.failures.aileron_bias, bias);
  player_FailSystem(FM_SYS_LEFT_ENGINE);
  // The step carries the failure into the engine's flame status, whereas the repair below resets
  // the status without a step.
  fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(p()->engines[0].flame_status, FM_FLAME_DAMAGED);
  EXPECT_EQ(p()->engines[1].flame_status, FM_FLAME_OK);
  fm_Repair();
  EXPECT_EQ(Player.failures.aileron_bias, 0);
  EXPECT_EQ(p()->engines[0].flame_status, FM_FLAME_OK);
  for (int32_t n = 0; n < FM_SYSTEMS; ++n) EXPECT_FALSE(fm_Failed(n)) << n;
}

TEST_F(FlightModel, FailedSurfacesHoldTheirTargets) {
  airborne();
  player_FailSystem(FM_SYS_FLAPS);
  player_FailSystem(FM_SYS_ELEVATORS);
  p()->flaps.target = 1;
  InputPacket.stick_y = 1;
  // At the elevator rate of 0.09 a full stick would arrive within 12 ticks; the failed surface is
  // still at 0.1 after 30.
  for (int i = 0; i < 30; ++i) fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(p()->flaps.target, 0.0f);
  EXPECT_NEAR(p()->elevator.position, 0.1f, 1e-6f);
  player_FailSystem(FM_SYS_GEAR);
  // Target 0 and position 1: the gear is up and asked to come down. Failed, it moves 0.001 a tick,
  // a tenth of its normal rate.
  p()->gear = {0, 1};
  fm_PhysicsStep(&InputPacket);
  EXPECT_NEAR(p()->gear.position, 1.0f - 0.001f, 1e-6f);
}

TEST_F(FlightModel, BlackoutFollowsTheTableAndCostsControl) {
  airborne();
  // The amount rises by 0.015 a tick and needs 67 ticks to reach 1, so 100 are enough. 11 G lies
  // past the table's last point and holds its value of 1.
  for (int i = 0; i < 100; ++i) {
    p()->g = 11;
    fm_PhysicsStep(&InputPacket);
  }
  EXPECT_EQ(p()->blackout_kind, 1);
  EXPECT_NEAR(p()->blackout_amount, 1.0f, 1e-5f);
  EXPECT_NEAR(p()->control_authority, 0.0f, 1e-5f);
  // Switching blackouts off clears the effect in one step, where normal recovery at 0.005 a tick
  // would take 200.
  fm_SessionBlackouts = 0;
  fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(p()->blackout_kind, 0);
  EXPECT_EQ(p()->control_authority, 1.0f);
}

TEST_F(FlightModel, VapourShowsBeyond2Point6GEitherWayAtSpeedAndOnlyWithTheVapourTrailFlag) {
  airborne();
  struct Case {
    float g, speed;
    bool shows;
  };
  app_StartWords.vapor_trails = 1;
  // Vapour needs more than 2.6 G either way and a speed above the class's minimum of 2. The last
  // case has enough G but only a speed of 1, and also shows that the flag goes out again.
  for (const Case& c : {Case{1, 5, false}, Case{2.5f, 5, false}, Case{4, 5, true}, Case{-4, 5, true}, Case{7, 5, true},
                        Case{4, 1, false}}) {
    p()->g = c.g;
    p()->speed = c.speed;
    fm_PhysicsStep(&InputPacket);
    EXPECT_EQ((p()->mode_flags & FM_VAPOUR) != 0, c.shows) << c.g << " G at " << c.speed;
  }
  app_StartWords.vapor_trails = 0;
  p()->mode_flags &= ~FM_VAPOUR;
  p()->g = 7;
  p()->speed = 5;
  fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(p()->mode_flags & FM_VAPOUR, 0u);
}

TEST_F(FlightModel, ClimbingOutFromTheRunwayOfFlatGround) {
  // Full afterburner from rest with the brakes off, then the stick back from 300 km/h.
  p()->mode_flags &= ~(FM_WHEEL_BRAKES | FM_PARKING_BRAKE);
  p()->air_brake.target = 0;
  for (_FM_ENGINE& e : p()->engines) e.throttle_target = 1.85f;
  int32_t lift_off = -1;
  float distance = 0;
  // A limit of 60 seconds at 40 ticks a second.
  for (int tick = 0; tick < 40 * 60; ++tick) {
    if (p()->speed_kmh >= 300) InputPacket.stick_y = 0.6f;
    fm_PhysicsStep(&InputPacket);
    // The ground under the aircraft holds it at height 0.
    if (object_.on_ground && p()->frame.position.y <= 0) {
      p()->frame.position.y = 0;
    } else if (object_.on_ground) {
      object_.on_ground = 0;
      lift_off = tick;
      distance = p()->frame.position.z;
    }
    // Ten more seconds of flight, so the final height and climb rate describe a climb and not a
    // hop.
    if (lift_off >= 0 && tick > lift_off + 40 * 10) break;
  }
  ASSERT_GE(lift_off, 0) << "never left the ground";
  EXPECT_LT(distance, 4000.0f);
  EXPECT_GT(p()->frame.position.y, 100.0f);
  EXPECT_GT(p()->velocity.y, 0.0f);
}

}  // namespace

namespace {

TEST_F(FlightModel, TheBridgeCarriesTheFrameIntoTheObjectAndTheVelocityIntoItsMotion) {
  _DCB_POOL pool{};
  pool.element_size = sizeof(_PLAYER_DCB);
  object_.pool = &pool;
  // Object heights are in 1/4096 ft. 3281 ft is 1000 m, the height expected in the plane's frame.
  object_.position = {0x40000000u, 4096 * 3281, 0x20000000u};
  object_.attitude = {0x400000, 0, 0};
  fcam_ObjectToPlane(&object_, p());
  EXPECT_NEAR(p()->frame.position.y, 1000.0f, 0.01f);
  p()->velocity = {0, 0, 1};
  p()->frame.position.y += 1;
  fcam_PlaneToObject(p(), &object_);
  // One metre a tick is 3.281 x 4096 = 13438.976 units. The integer division gives 13438 and the
  // added 1 makes it the rounded 13439.
  EXPECT_EQ(object_.direction.z, 3281 * 4096 / 1000 + 1);
  EXPECT_EQ(object_.displacement.z, object_.direction.z);
  EXPECT_NEAR(object_.position.y, 4096.0 * 3281 * 1.001, 4096.0);
  object_.on_ground = 1;
  EXPECT_EQ(fcam_PlayerOnGround(), 1);
  EXPECT_NEAR(fcam_PlayerHeightAboveGround(), 1001.0f, 0.01f);
  // The pool is a local of this test, while object_ lives on into TearDown.
  object_.pool = nullptr;
}

}  // namespace
