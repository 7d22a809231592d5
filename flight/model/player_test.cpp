// The player's aircraft: landings and stops, the command table, the drag chute, the autopilot, poses and sounds.
#include "flight/model/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "flight/model/ap.h"
#include "flight/model/fm.h"
#include "flight/model/fm_class.h"
#include "flight/model/fm_zephr.h"
#include "flight/model/plane.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "graphics/fcam.h"
#include "graphics/terrain.h"
#include "shell/app_profile.h"
#include "shell/bin.h"
#include "shell/input_packet.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "sound/snd_request.h"
#include "tools/bin_writer.h"
#include "world/dcb.h"
#include "world/fx.h"
#include "world/level.h"
#include "world/objq.h"
#include "world/pib.h"

namespace {

// Runs the player's aircraft against a flight model class assembled in SetUp, with hooks that
// write what they are told into one shared record. A test sets up the object, the plane instance
// or the input packet, runs a single step or a whole tick, and then reads the state, the record or
// the last sound request. SetUp has a fixed order: hooks, cleared globals, class selection, then
// the respawn that puts the aircraft on the ground. Much of the state is global and points at
// fixture members or locals, so it is saved and restored around the tests.
struct Record {
  std::vector<std::pair<int, int>> triggers;
  std::vector<int> wing_orders;
  int refuels = 0, reloads = 0;
  float fuel = 1000;
};
// It is global because the hooks are plain function pointers: their lambdas cannot capture the
// fixture.
Record g_rec;

// The match is anywhere in the list and ignores order and repeats, so a test clears the triggers
// before the step it wants to judge.
bool has_trigger(int a, int b) {
  return std::find(g_rec.triggers.begin(), g_rec.triggers.end(), std::pair<int, int>{a, b}) != g_rec.triggers.end();
}

// Degrees to a binary angle of 25 bits.
int32_t angle(double degrees) {
  // A full turn is 33554432 = 2^25, and the mask wraps negative angles: -7 degrees rounds to
  // -652447 and becomes 0x1f60b61.
  int64_t a = std::llround(degrees / 360.0 * 33554432.0);
  return static_cast<int32_t>(a & 0x1ffffff);
}

class PlayerAircraft : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    g_rec = Record{};
    fm_Hooks = _FM_HOOKS{};
    fm_Hooks.has_manager = [] { return 1; };
    fm_Hooks.fuel = [] { return g_rec.fuel; };
    fm_Hooks.queue_player_trigger = [](uint16_t a, uint16_t b) { g_rec.triggers.push_back({a, b}); };
    fm_Hooks.refuel = [] { g_rec.refuels++; };
    fm_Hooks.reload_stores = [] { g_rec.reloads++; };
    player_Hooks = _PLAYER_HOOKS{};
    frame_Layers = _FRAME_LAYERS{};
    player_Hooks.queue_wing_command = [](uint16_t n) { g_rec.wing_orders.push_back(n); };
    // This also zeroes the respawn point and heading, so each respawn in these tests starts at x =
    // z = 0 with heading 0.
    std::memset(static_cast<void*>(&Player), 0, sizeof Player);
    class_ = _PLANE_CLASS{};
    // The class was value-initialised just above, so the last byte that strncpy leaves alone is
    // already the terminator.
    std::strncpy(class_.name, "ZEPHR", sizeof class_.name - 1);
    class_.instance_size = FM_PLANE_INSTANCE_SIZE;
    class_.damage_mask = 0x72ffe;
    class_.slots.init = fm_ClassInit;
    class_.slots.reset = fm_ClassReset;
    class_.slots.flight_step = fm_FlightStep;
    class_.slots.repair = fm_Repair;
    class_.sound_sets[0] = 0x0d;
    class_.sound_sets[1] = 0x0f;
    class_.sound_sets[2] = 0x0b;
    class_.params = &fm_ZephrParams;
    class_.index = -1;
    // The class is selected before the respawn below, because the respawn resets the plane and
    // sets mode flags on Plane.instance.
    ASSERT_NE(plane_SelectClass(&class_), nullptr);
    pool_ = _DCB_POOL{};
    // The object is a fixture member and not an element of a real pool, so it is given a
    // descriptor that states its element size.
    pool_.element_size = sizeof(_PLAYER_DCB);
    object_ = _PLAYER_DCB{};
    object_.pool = &pool_;
    object_.side_flags = DCB_PLAYER;
    Player.object = &object_;
    // Player.object must be set by now, since player_Respawn returns at once on null. It leaves
    // the aircraft in state 2 on the ground, with player_Think and player_UpdateSystems installed.
    player_Respawn();
    clear_input();
    app_OptionFlags &= ~APP_OPT_NOCRASH;
    session_IsMission = 0;
    friendly_ = DCB{};
    friendly_.side_flags = DCB_FRIENDLY;
    saved_table_ = Level.object_table;
    // With a single entry in the table, the touchdown check for a nearby friendly object depends
    // on this object's position alone.
    Level.object_table.items[0] = &friendly_;
    Level.object_table.count = 1;
    Level.object_table.capacity = 1;
  }
  void TearDown() override {
    // The table, the plane class and Player.object refer to members of this fixture, so they are
    // released before it is destroyed.
    Level.object_table = saved_table_;
    plane_ReleaseInstance();
    Player.object = nullptr;
    fm_Hooks = _FM_HOOKS{};
    player_Hooks = _PLAYER_HOOKS{};
    frame_Layers = _FRAME_LAYERS{};
    terrain_Heights = nullptr;
    terrain_Water = nullptr;
    app_OptionFlags &= ~APP_OPT_NOCRASH;
    session_IsMission = 0;
  }
  void clear_input() {
    InputPacket = _INPUT_PACKET{};
    // A cleared packet is not all zero: tests add their flags to INPUT_CLEAR_FLAGS with |=, and -1
    // stands for no hot spot.
    InputPacket.input_flags = INPUT_CLEAR_FLAGS;
    InputPacket.cursor_hotspot = -1;
  }
  _PLANE* p() { return Plane.instance; }
  // One tick of the object loop: think, then the second step.
  void tick() {
    // Both pointers are read at the moment of the call. A crash inside think replaces second_step,
    // so the same tick already runs the replacement, and a respawn in the second step gets its
    // first think on the next tick.
    if (object_.think) object_.think(&object_);
    if (object_.second_step) object_.second_step(&object_);
  }
  // A touchdown from the air at the current attitude: gear down and locked, slow, on flat ground at 0.
  bool lands(int32_t roll, bool gear_down = true) {
    // The respawn undoes an earlier crash and sets last_touchdown to 0. Without that, a touchdown
    // fewer than 200 systems steps after the last one would send no trigger.
    player_Respawn();
    // State 1 selects the touchdown checks; state 2 would select the looser rolling checks, which
    // ignore gear, pitch and friendly objects.
    object_.state = 1;
    object_.on_ground = 0;
    object_.position.y = 0;
    object_.attitude.roll = roll;
    object_.speed = 0x8000;
    if (!gear_down) {
      // The touchdown check reads the mode flag and not the gear position, so the flag has to
      // change together with the gear.
      p()->gear = {1, 1};
      p()->mode_flags = (p()->mode_flags & ~FM_GEAR_DOWN) | FM_GEAR_UP;
    }
    player_Systems(&object_);
    // A failed check goes through player_CrashIntoGround, which sets think to null, so an
    // unchanged think means the landing was accepted.
    return object_.think == player_Think;
  }

  _PLANE_CLASS class_{};
  _DCB_POOL pool_{};
  _PLAYER_DCB object_{};
  DCB friendly_{};
  _LEVEL_KIND_LIST saved_table_{};
};

TEST_F(PlayerAircraft, TouchdownChecks) {
  // The range check is distance < 0x1900000, which is 6400 feet at 4096 units a foot. 6300 feet
  // gives 25804800 and passes; the 6500 feet used later gives 26624000 and fails.
  friendly_.position = {0, 0, 6300 * 4096};
  struct Case {
    const char* what;
    double roll;
    bool gear_down;
    bool good;
  };
  // Rolls strictly between 0x1c0000 and 0x1f60000 are bad. +19 degrees is 1770928, below 1835008,
  // and passes, while +20 is 1864135 and fails. -7 wraps to 32901985, above 32899072, and passes,
  // while -8 wraps to 32808778 and fails.
  const Case cases[] = {{"level", 0, true, true}, {"+19", 19, true, true}, {"-7", -7, true, true},
                        {"+20", 20, true, false}, {"-8", -8, true, false}, {"gear up", 0, false, false}};
  for (const Case& c : cases) {
    g_rec.triggers.clear();
    EXPECT_EQ(lands(angle(c.roll), c.gear_down), c.good) << c.what;
    EXPECT_EQ(has_trigger(3, 0), c.good) << c.what;
  }
  // 6,500 feet from the nearest friendly object is too far.
  friendly_.position = {0, 0, 6500 * 4096};
  EXPECT_FALSE(lands(0));
  // Too fast.
  friendly_.position = {0, 0, 0};
  player_Respawn();
  object_.state = 1;
  object_.position.y = 0;
  // One above the limit: the check is speed > 0x10400, so 0x10400 itself would still land.
  object_.speed = 0x10401;
  player_Systems(&object_);
  EXPECT_EQ(object_.think, nullptr);
  // With NOCRASH every landing is accepted.
  app_OptionFlags |= APP_OPT_NOCRASH;
  // With the option set, touchdown_good returns true before it reads roll, gear, speed or
  // distance, so faults that failed above now pass.
  friendly_.position = {0, 0, 6500 * 4096};
  EXPECT_TRUE(lands(angle(20)));
  EXPECT_TRUE(lands(0, false));
  // Water is a crash.
  app_OptionFlags &= ~APP_OPT_NOCRASH;
  // The friendly object returns to the origin so that water is the one check left to fail.
  friendly_.position = {0, 0, 0};
  std::vector<uint8_t> water(TERRAIN_WATER_BYTES, 0);
  terrain_Water = water.data();
  EXPECT_FALSE(lands(0));
  terrain_Water = nullptr;
}

TEST_F(PlayerAircraft, AStopAfterALandingReloadsRefuelsAndRepairsOnceUntilTheNextStop) {
  friendly_.position = {0, 0, 0};
  ASSERT_TRUE(lands(0));
  // FM_AUTO_GEAR is the latch of the stop: stopped_on_ground returns at once while it is set, and
  // sets it when it serves the aircraft. Clearing it arms the next stop.
  p()->mode_flags &= ~FM_AUTO_GEAR;
  player_FailSystem(FM_SYS_FLAPS);
  object_.speed = 0;
  // A stop needs speed below 0x400 and a displacement length below 0x600. The non-zero direction
  // set next shows that the unit forward vector does not count as movement.
  object_.displacement = {0, 0, 0};
  object_.direction = {0, 0, 0x10000};  // the unit forward vector the think leaves
  g_rec.refuels = g_rec.reloads = 0;
  // The systems step is called directly, so no flight step can change the speed and displacement
  // just set.
  player_Systems(&object_);
  EXPECT_EQ(g_rec.refuels, 1);
  EXPECT_EQ(g_rec.reloads, 1);
  EXPECT_FALSE(fm_Failed(FM_SYS_FLAPS));
  EXPECT_NE(p()->mode_flags & FM_AUTO_GEAR, 0u);
  // The latch is now set, so a second step at rest serves nothing and the count stays at 1.
  player_Systems(&object_);
  EXPECT_EQ(g_rec.refuels, 1);
  // A take-off with the gear cycled disarms; the next stop re-arms.
  p()->mode_flags &= ~FM_AUTO_GEAR;
  player_Systems(&object_);
  EXPECT_EQ(g_rec.refuels, 2);
}

TEST_F(PlayerAircraft, TheGroundCounterMovesTwiceATickAndTheTakeOffIsAnnounced) {
  EXPECT_EQ(object_.frames_on_ground, 0);
  tick();
  // One tick gives two because player_Think runs the systems step and the second step runs it
  // again.
  EXPECT_EQ(object_.frames_on_ground, 2);
  tick();
  EXPECT_EQ(object_.frames_on_ground, 4);
  // Lifted clear: the counter runs down, and at 0 the take-off notice goes.
  object_.position.y = 100 * 4096;
  g_rec.triggers.clear();
  player_Systems(&object_);
  EXPECT_EQ(object_.frames_on_ground, 3);
  EXPECT_EQ(object_.on_ground, 0);
  EXPECT_EQ(object_.state, 1);
  EXPECT_FALSE(has_trigger(5, 0));
  for (int i = 0; i < 3; ++i) {
    object_.position.y = 100 * 4096;
    player_Systems(&object_);
  }
  EXPECT_TRUE(has_trigger(5, 0));
  EXPECT_EQ(std::count(g_rec.triggers.begin(), g_rec.triggers.end(), std::pair<int, int>{5, 0}), 1);
}

TEST_F(PlayerAircraft, ThrottleCommandsClampAndWingmanCommandsSendTheirOrders) {
  struct Case {
    int32_t code;
    float before, after;
  };
  // A step is 0.012: 1.845 would become 1.857 and is held at 1.85, 0.005 is held at 0, and 1.0
  // moves freely to 1.012.
  for (const Case& c : {Case{FM_CMD_THROTTLE_UP, 1.845f, 1.85f}, Case{FM_CMD_THROTTLE_DOWN, 0.005f, 0.0f},
                        Case{FM_CMD_THROTTLE_UP, 1.0f, 1.012f}}) {
    for (_FM_ENGINE& e : p()->engines) e.throttle_target = c.before;
    InputPacket.input_event = c.code;
    fm_FlightStep(&InputPacket);
    for (const _FM_ENGINE& e : p()->engines) EXPECT_NEAR(e.throttle_target, c.after, 1e-6f) << c.code;
  }
  p()->engines[0].throttle_target = p()->engines[1].throttle_target = 0.5f;
  // The left command moves engine 0 and must leave engine 1 at 0.5.
  InputPacket.input_event = FM_CMD_THROTTLE_LEFT_UP;
  fm_FlightStep(&InputPacket);
  EXPECT_NEAR(p()->engines[0].throttle_target, 0.512f, 1e-6f);
  EXPECT_NEAR(p()->engines[1].throttle_target, 0.5f, 1e-6f);
  // The throttle flag sets both targets.
  clear_input();
  InputPacket.input_flags |= INPUT_THROTTLE;
  InputPacket.throttle = 1.85f;
  fm_FlightStep(&InputPacket);
  EXPECT_EQ(p()->engines[1].throttle_target, 1.85f);
  // The order sent is the offset from the first wingman code, so the first, second and tenth codes
  // give 0, 1 and 9.
  for (int32_t code : {int32_t{FM_CMD_WINGMAN_FIRST}, FM_CMD_WINGMAN_FIRST + 1, FM_CMD_WINGMAN_FIRST + 9}) {
    clear_input();
    InputPacket.input_event = code;
    fm_FlightStep(&InputPacket);
  }
  EXPECT_EQ(g_rec.wing_orders, (std::vector<int>{0, 1, 9}));
}

TEST_F(PlayerAircraft, GearAndFlapsTogglesQueueTheirTriggersAndSounds) {
  // In the air with the gear commanded down: the toggle retracts.
  object_.on_ground = 0;
  object_.position.y = 500 * 4096;
  // fm_FlightStep is called without the systems step that normally maintains this flag, so it is
  // cleared by hand.
  p()->mode_flags &= ~FM_ON_GROUND;
  clear_input();
  InputPacket.input_flags |= INPUT_GEAR;
  fm_FlightStep(&InputPacket);
  // Raising the gear also raises the flaps, hence two triggers: 5 for the gear and 1 for the
  // flaps. The two targets run in opposite senses: 1 is up for the gear but down for the flaps.
  EXPECT_TRUE(has_trigger(0, 5));
  EXPECT_TRUE(has_trigger(0, 1));
  EXPECT_EQ(p()->gear.target, 1.0f);
  EXPECT_EQ(p()->flaps.target, 0.0f);
  // The first key comes from the class: sound set 0 was given 0x0d in SetUp.
  EXPECT_EQ(snd_LastRequest().keys[0], 0x0d);
  EXPECT_EQ(snd_LastRequest().keys[2], 3);
  EXPECT_EQ(snd_LastRequest().volume, 70);
  g_rec.triggers.clear();
  // The packet still holds the gear flag, and a second step with it toggles again, so the flag
  // acts on each step it is present.
  fm_FlightStep(&InputPacket);
  EXPECT_TRUE(has_trigger(0, 4));
  EXPECT_TRUE(has_trigger(0, 0));
  EXPECT_EQ(p()->gear.target, 0.0f);
  // Flaps: down to up, then up to down.
  g_rec.triggers.clear();
  clear_input();
  InputPacket.input_flags |= INPUT_FLAPS;
  fm_FlightStep(&InputPacket);
  EXPECT_TRUE(has_trigger(0, 1));
  EXPECT_EQ(p()->flaps.target, 0.0f);
  fm_FlightStep(&InputPacket);
  EXPECT_TRUE(has_trigger(0, 0));
  EXPECT_EQ(p()->flaps.target, 1.0f);
}

TEST_F(PlayerAircraft, SalvoJettisonWithTheGearDownDoesNothing) {
  // The gear is down because SetUp ended in a respawn, so the command must leave the sequence at
  // 0.
  InputPacket.input_event = FM_CMD_SALVO_JETTISON;
  fm_FlightStep(&InputPacket);
  EXPECT_EQ(fm_State.jettison_sequence, 0);
}

TEST_F(PlayerAircraft, TheChuteOpensOnlyLowAndCollapsesWhenSlow) {
  session_IsMission = 1;
  // The pool record is copied out and put back at the end, since the test replaces the client's
  // common pool with one of two elements.
  _DCB_POOL saved = dcb_ClientWorld.pools[DCB_POOL_COMMON];
  ASSERT_TRUE(
      dcb_CreatePool(sizeof(_COMMON_DCB), 2, &dcb_ClientWorld.pools[DCB_POOL_COMMON], &dcb_ClientWorld, "chute test"));
  // Above 25 m nothing happens.
  p()->height_above_ground = 30;
  fm_ChuteCommand();
  EXPECT_EQ(fm_State.chute_object, nullptr);
  p()->height_above_ground = 0;
  fm_ChuteCommand();
  auto* chute = static_cast<DCB*>(fm_State.chute_object);
  ASSERT_NE(chute, nullptr);
  // Open at 100 km/h it billows; at 50 km/h it collapses and the aircraft lets go.
  p()->speed_kmh = 100;
  // Forty thinks at 100 km/h must not release it; the single think at 50 km/h below does.
  for (int i = 0; i < 40; ++i) fm_ChuteThink(chute);
  EXPECT_EQ(fm_State.chute_object, chute);
  p()->speed_kmh = 50;
  fm_ChuteThink(chute);
  EXPECT_EQ(fm_State.chute_object, nullptr);
  // A full pool gives no chute.
  dcb_ResetPool(&dcb_ClientWorld.pools[DCB_POOL_COMMON]);
  // Taking both client ids uses up the two-element pool, so the next chute finds no free element.
  dcb_TakeClientId(&dcb_ClientWorld.pools[DCB_POOL_COMMON]);
  dcb_TakeClientId(&dcb_ClientWorld.pools[DCB_POOL_COMMON]);
  fm_ChuteCommand();
  EXPECT_EQ(fm_State.chute_object, nullptr);
  dcb_ClientWorld.pools[DCB_POOL_COMMON] = saved;
}

TEST_F(PlayerAircraft, WingmanOrdersOutside0To9AreIgnored) {
  _DCB_POOL long_pool{};
  long_pool.element_size = sizeof(_PLAYER_DCB);
  _PLAYER_DCB wingman{};
  wingman.pool = &long_pool;
  // player_CommandWingman ignores a wingman without a think routine, so any non-null routine is
  // enough to make this one count as alive.
  wingman.think = player_Think;
  object_.wingman = &wingman;
  int orders = 0;
  // The hook's lambda cannot capture the local count, so it reaches it through a static pointer.
  static int* counter;
  counter = &orders;
  player_Hooks.wingman_order = [](DCB*, int32_t) { ++*counter; };
  // -1, 10 and 0x100b are rejected before the hook and the radio call, leaving two orders. Order 9
  // comes last, so the final request carries the last radio entry, 0x1c, from sound set 2, which
  // SetUp set to 0x0b.
  for (int32_t n : {-1, 10, 0x100b, 0, 9}) player_CommandWingman(n);
  EXPECT_EQ(orders, 2);
  EXPECT_EQ(snd_LastRequest().keys[0], 0x0b);
  EXPECT_EQ(snd_LastRequest().keys[2], 0x1c);
  // The wingman is a local, so the pointer must not outlive the test.
  object_.wingman = nullptr;
}

TEST_F(PlayerAircraft, RespawnAfterDeathOnTheShootListKeyInFreeFlight) {
  // Outside a mission the crash installs wait_for_respawn as the second step, so the tick below
  // has no think to run but still polls for the key.
  player_CrashIntoGround();
  EXPECT_EQ(object_.think, nullptr);
  EXPECT_EQ(object_.hit_points, 0);
  tick();
  EXPECT_EQ(object_.think, nullptr);
  // The respawn step reads the previous tick's packet, not InputPacket. SetUp does not clear that
  // packet, so the event is put back to 0 afterwards.
  InputPacketPrevious.input_event = 0x20;
  tick();
  EXPECT_EQ(object_.think, player_Think);
  EXPECT_EQ(object_.hit_points, 0x400);
  InputPacketPrevious.input_event = 0;
  // In mission mode the flight ends: no second step, the mission result 2.
  session_IsMission = 1;
  static int result;
  result = 0;
  player_Hooks.set_mission_result = [](int32_t r) { result = r; };
  g_rec.triggers.clear();
  // player_Destroyed first installs the respawn step and mission_death then replaces it with null,
  // so in a mission the key can no longer respawn.
  player_Explode();
  EXPECT_EQ(result, 2);
  EXPECT_EQ(object_.second_step, nullptr);
  EXPECT_TRUE(has_trigger(0x0b, 0));
}

// The effects waiting in the common pool's activation queue, by their think routine.
std::vector<_COMMON_DCB*> queued_effects(DCB_ROUTINE think) {
  // New effects wait in the activation queue, linked by queue_link, and no object loop runs here
  // to take them out. The think routine tells one kind of effect from another.
  std::vector<_COMMON_DCB*> found;
  for (DCB* e = dcb_ClientWorld.pools[DCB_POOL_COMMON].activate_head; e; e = e->queue_link)
    if (static_cast<_COMMON_DCB*>(e)->think == think) found.push_back(static_cast<_COMMON_DCB*>(e));
  return found;
}

TEST_F(PlayerAircraft, DeathsLeaveTheirEffectsAndTheRespawnEndsTheBurningWreck) {
  _DCB_POOL saved = dcb_ClientWorld.pools[DCB_POOL_COMMON];
  _DCB_POOL& common = dcb_ClientWorld.pools[DCB_POOL_COMMON];
  ASSERT_TRUE(dcb_CreatePool(sizeof(_COMMON_DCB), 200, &common, &dcb_ClientWorld, "death effects"));
  // Killed in the air in free flight: a blast and a fire of 200 ticks; the respawn ends that fire.
  player_Explode();
  EXPECT_FALSE(queued_effects(fx_ThinkStreamer).empty()) << "the blast's streamers";
  std::vector<_COMMON_DCB*> fires = queued_effects(fx_ThinkFire);
  ASSERT_EQ(fires.size(), 1u);
  EXPECT_EQ(fires[0]->lifetime, 200);
  EXPECT_EQ(object_.draw, nullptr);
  InputPacketPrevious.input_event = 0x20;
  // think is null after the kill, so this tick runs just the respawn step. player_Respawn calls
  // end_wreck before it resets the object, which cuts the fire's lifetime from 200 to 1.
  tick();
  InputPacketPrevious.input_event = 0;
  EXPECT_EQ(object_.think, player_Think);
  EXPECT_EQ(fires[0]->lifetime, 1) << "the earlier wreck ends with the respawn";
  // A fire that is no longer the wreck (its element taken again) is left alone.
  dcb_ResetPool(&common);
  player_Explode();
  fires = queued_effects(fx_ThinkFire);
  ASSERT_EQ(fires.size(), 1u);
  // end_wreck compares the element's client id with the one stored at the kill. A changed id
  // stands for an element that was taken again, and its lifetime must stay at 200.
  fires[0]->client_id += 1;
  player_Respawn();
  EXPECT_EQ(fires[0]->lifetime, 200);

  // A crash on land: a blast, no splash; on water a large splash and the splash sound.
  dcb_ResetPool(&common);
  player_CrashIntoGround();
  EXPECT_FALSE(queued_effects(fx_ThinkStreamer).empty());
  EXPECT_EQ(queued_effects(fx_ThinkAnimate).size(), 3u) << "the blast's three flashes only";
  player_Respawn();
  // Resetting the pool empties the activation queue, so the counts below belong to the water crash
  // alone.
  dcb_ResetPool(&common);
  std::vector<uint8_t> water(TERRAIN_WATER_BYTES, 0);
  terrain_Water = water.data();
  player_CrashIntoGround();
  terrain_Water = nullptr;
  EXPECT_TRUE(queued_effects(fx_ThinkStreamer).empty());
  EXPECT_EQ(queued_effects(fx_ThinkAnimate).size(), 1u) << "the splash";
  // The splash plays entry 1 of sound set 0 with third key 0x12; a crash on land does not make
  // this request.
  EXPECT_EQ(snd_LastRequest().keys[1], 1);
  EXPECT_EQ(snd_LastRequest().keys[2], 0x12);

  // In a mission the kill's fire burns on, the mission fails and the statistics page opens.
  player_Respawn();
  dcb_ResetPool(&common);
  session_IsMission = 1;
  static int32_t result, page;
  result = page = 0;
  player_Hooks.set_mission_result = [](int32_t r) { result = r; };
  // Page selection goes through frame_Layers and not player_Hooks, so it needs its own recorder.
  frame_Layers.select_page = [](int32_t n) { page = n; };
  player_Explode();
  fires = queued_effects(fx_ThinkFire);
  ASSERT_EQ(fires.size(), 1u);
  EXPECT_EQ(fires[0]->lifetime, 120000);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(page, 4);

  // The empty aircraft of an ejected pilot neither fails the mission nor opens the page.
  player_Respawn();
  dcb_ResetPool(&common);
  result = page = 0;
  // The flag is set after the respawn because player_Respawn clears it. With it set, mission_death
  // skips both the result and the page, and the values stay 0.
  Player.ejected = 1;
  player_Explode();
  Player.ejected = 0;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(page, 0);
  dcb_ClientWorld.pools[DCB_POOL_COMMON] = saved;
}

TEST_F(PlayerAircraft, APilotlessDiveTrailsRisingSmokeAndTheCrashHaltsHostiles) {
  _DCB_POOL saved = dcb_ClientWorld.pools[DCB_POOL_COMMON];
  _DCB_POOL& common = dcb_ClientWorld.pools[DCB_POOL_COMMON];
  ASSERT_TRUE(dcb_CreatePool(sizeof(_COMMON_DCB), 8, &common, &dcb_ClientWorld, "dive smoke"));
  // 4096 feet up, the systems step inside the dive finds no ground contact, so the tick cannot end
  // in a crash.
  object_.position.y = 0x1000000;
  object_.think = player_ThinkDive;
  tick();
  ASSERT_NE(common.activate_head, nullptr);
  // player_ThinkDive spawns the puff after its player_Think call. The pool is new, so the head of
  // the queue is that puff.
  auto* puff = static_cast<_COMMON_DCB*>(common.activate_head);
  EXPECT_EQ(puff->lifetime, 0x50);
  int32_t y = puff->position.y;
  // Called directly, as the object loop would: the routine adds 0x100 to the height, then the
  // shared grow step takes the lifetime from 0x50 to 0x4f.
  puff->think(puff);
  EXPECT_EQ(puff->position.y, y + 0x100);
  EXPECT_EQ(puff->lifetime, 0x4f);
  EXPECT_NE(Plane.instance->mode_flags & FM_PILOTLESS, 0u);
  dcb_ClientWorld.pools[DCB_POOL_COMMON] = saved;

  // The server's objects: an enemy unit, a missile, a friendly unit and an enemy player.
  _DCB_POOL units{};
  units.element_size = sizeof(_CLIENT_DCB);
  _CLIENT_DCB enemy{}, missile{}, friendly{}, rival{};
  enemy.side_flags = DCB_ENEMY;
  // The missile is friendly on purpose: the missile bit 0x08 halts it whatever its side, while the
  // friendly unit without that bit goes on.
  missile.side_flags = DCB_FRIENDLY;
  missile.kind_flags = 0x08;
  friendly.side_flags = DCB_FRIENDLY;
  // An enemy that also carries the player bit is spared.
  rival.side_flags = DCB_ENEMY | DCB_PLAYER;
  _CLIENT_DCB* all[] = {&enemy, &missile, &friendly, &rival};
  _CLIENT_DCB* saved_head = dcb_ServerWorld.active_head;
  dcb_ServerWorld.active_head = nullptr;
  for (_CLIENT_DCB* o : all) {
    o->pool = &units;
    // The routine is just a non-null marker here. player_HaltHostiles sets think to null and does
    // not call it.
    o->think = player_Think;
    dcb_ListPush(&dcb_ServerWorld.active_head, o);
  }
  player_Crash();
  // The list links locals of this test, so the real head returns before the checks.
  dcb_ServerWorld.active_head = saved_head;
  EXPECT_EQ(enemy.think, nullptr);
  EXPECT_EQ(missile.think, nullptr);
  EXPECT_EQ(friendly.think, player_Think);
  EXPECT_EQ(rival.think, player_Think);
  EXPECT_NE(object_.think, player_Think) << "the after-death routine";
  // player_CrashQuiet halts nothing.
  enemy.think = player_Think;
  dcb_ServerWorld.active_head = nullptr;
  dcb_ListPush(&dcb_ServerWorld.active_head, &enemy);
  player_CrashQuiet();
  dcb_ServerWorld.active_head = saved_head;
  EXPECT_EQ(enemy.think, player_Think);
}

// Flat ground with a ridge of height byte 8 (512 ft) from the given cell row on.
std::vector<uint8_t> ridge_from(uint32_t row) {
  // The grid is stored row by row with rows along z. Four rows are raised, so row + 4 must stay
  // inside the grid.
  std::vector<uint8_t> h(TERRAIN_HEIGHT_BYTES, 0);
  for (uint32_t r = row; r < row + 4; ++r)
    for (uint32_t c = 0; c < TERRAIN_CELLS; ++c) h[r * TERRAIN_CELLS + c] = 8;
  return h;
}

TEST_F(PlayerAircraft, TheLookAheadSeesRisingGroundWithinTwentySeconds) {
  // Level at 100 m/s, 150 m over the ground, flying along +z from the start of a cell (624.2 m a cell).
  p()->frame.position = {10, 150, 0};
  p()->velocity = {0, 0, 2.5f};
  struct Case {
    uint32_t ridge_row;  // the ridge rises over the cell before it
    int32_t danger, near_danger;
  };
  // Twenty seconds at 100 m/s cover 2000 m, and the ridge top at about 156 m is above the
  // aircraft's 150 m. The top is reached at 6 x 624.2 = 3745 m for row 6, with the slope starting
  // at 3121 m, so there is no danger. For row 3 it is reached at 1873 m, inside the distance, and
  // for row 1 at 624 m, which also counts as near.
  for (const Case& c : {Case{6, 0, 0}, Case{3, 1, 0}, Case{1, 1, 1}}) {
    std::vector<uint8_t> heights = ridge_from(c.ridge_row);
    terrain_Heights = heights.data();
    EXPECT_EQ(ap_TerrainLookAhead(), c.danger) << c.ridge_row;
    EXPECT_EQ(ap_LookAhead.near_danger, c.near_danger) << c.ridge_row;
    terrain_Heights = nullptr;
  }
}

TEST_F(PlayerAircraft, TheTargetIsDroppedForTheNextWhenDeadOutOfReachOrFarAndOutOfSight) {
  _DCB_POOL long_pool{};
  long_pool.element_size = sizeof(_CLIENT_DCB);
  _CLIENT_DCB target{}, next{};
  target.pool = next.pool = &long_pool;
  next.hit_points = 100;
  // The second object is alive and close, so it is a valid choice whenever the first is dropped.
  next.position = {0x100000, 0, 0x100000};
  object_.position = {0, 0x40000, 0};
  struct Case {
    const char* what;
    int32_t z;
    int16_t hit_points;
    bool ridge;
    bool kept;
  };
  // Up to 0x4740000 the line of sight is not tested, so 0x4000000 behind the ridge is kept.
  // 0x6000000 is beyond that, so there the ridge decides. 0x3c000000 exceeds the list's range and
  // fails even in plain view.
  const Case cases[] = {
      {"near", 0x1000000, 100, false, true},
      {"no hit points", 0x1000000, 0, false, false},
      {"beyond the target list's reach", 0x3c000000, 100, false, false},
      {"far and behind a ridge", 0x6000000, 100, true, false},
      {"far and in sight", 0x6000000, 100, false, true},
      {"near and behind a ridge", 0x4000000, 100, true, true},
  };
  std::vector<uint8_t> ridge = ridge_from(3);
  for (const Case& c : cases) {
    target.position = {0, 0x40000, c.z};
    target.hit_points = c.hit_points;
    terrain_Heights = c.ridge ? ridge.data() : nullptr;
    // The list is rebuilt for each case because a dropped target is also removed from it.
    objq_TargetList = {{&target, &next}, 2};
    object_.target = &target;
    player_TargetUpkeep(&object_);
    EXPECT_EQ(object_.target, c.kept ? static_cast<DCB*>(&target) : static_cast<DCB*>(&next)) << c.what;
    EXPECT_EQ(objq_TargetListFind(&target, nullptr) >= 0, c.kept) << c.what;
  }
  terrain_Heights = nullptr;
  // With nobody left on the list the target goes.
  target.hit_points = 0;
  // The upkeep clears the target before it asks for the next one, so an empty list leaves null and
  // not the dead object.
  objq_TargetList = {{&target}, 1};
  object_.target = &target;
  player_TargetUpkeep(&object_);
  EXPECT_EQ(object_.target, nullptr);
  objq_TargetList = {};
}

TEST_F(PlayerAircraft, AWaypointReachedOverheadIsReportedAndTheNextTaken) {
  uint8_t route[2][24] = {};
  auto put = [&](int32_t i, int32_t x, int32_t y) {
    for (int32_t b = 0; b < 4; ++b) {
      // The position is written as little-endian bytes, x at offset 0 and y at 4, the layout
      // player_WaypointCheck reads. z at offset 8 stays 0.
      route[i][b] = static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * b));
      route[i][4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(y) >> (8 * b));
    }
  };
  put(0, 0x4bffff, 0x10000000);  // just inside the radius, far above: the height does not count
  put(1, 0x4c0000, 0);           // on the radius
  object_.position = {0, 0, 0};
  object_.waypoints = {route[0], route[0], 2, 0, 0};
  player_WaypointCheck(&object_);
  // The trigger carries the index from before the advance: 0 is reported, then the cursor moves to
  // 1.
  EXPECT_TRUE(has_trigger(2, 0));
  EXPECT_EQ(object_.waypoints.index, 1);
  EXPECT_EQ(object_.waypoints.current, route[1]);
  g_rec.triggers.clear();
  player_WaypointCheck(&object_);
  // The second waypoint lies exactly 0x4c0000 away, and the check returns on >=, so nothing is
  // reported and the cursor stays.
  EXPECT_TRUE(g_rec.triggers.empty());
  EXPECT_EQ(object_.waypoints.index, 1);
  // Autopilot mode 2 flies to the current waypoint, which becomes the home point.
  _FVEC wanted;
  _FIX_VECTOR at = {0x4c0000, 0, 0};
  // The expected point goes through the library's own conversion to metres, so no rounded constant
  // enters the comparison.
  fcam_PositionToMetres3(&at, &wanted);
  object_.autopilot_mode = 2;
  EXPECT_TRUE(ap_Fly());
  EXPECT_FLOAT_EQ(fm_State.home_point.x, wanted.x);
  EXPECT_FLOAT_EQ(fm_State.home_point.z, wanted.z);
  object_.autopilot_mode = 0;
  // The cursor points into the local route array and is cleared before that array goes.
  object_.waypoints = {};
}

TEST_F(PlayerAircraft, TheNearestMissileAfterTheAircraftGoesToTheDecoyRelease) {
  static DCB* threat;
  threat = nullptr;
  player_Hooks.threat_near = [](DCB* t) { threat = t; };
  _DCB_POOL long_pool{};
  long_pool.element_size = sizeof(_CLIENT_DCB);
  _CLIENT_DCB far_one{}, near_one{}, other{}, dead{};
  _CLIENT_DCB bystander{};
  struct Set {
    _CLIENT_DCB* m;
    int32_t z;
    DCB* target;
    int16_t hit_points;
  };
  // far_one sits exactly at the range, and the comparison is a strict less-than, so it does not
  // count. The other two are much nearer but are passed over, one for its target and one for
  // having no hit points.
  const Set set[] = {{&far_one, 0x2f80000, &object_, 10},
                     {&near_one, 0x2000000, &object_, 10},
                     {&other, 0x100000, &bystander, 10},
                     {&dead, 0x100000, &object_, 0}};
  _CLIENT_DCB* saved = dcb_ClientWorld.replica_head;
  dcb_ClientWorld.replica_head = nullptr;
  for (const Set& e : set) {
    e.m->pool = &long_pool;
    e.m->kind_flags = 0x08;
    e.m->position = {0, 0, e.z};
    e.m->target = e.target;
    e.m->hit_points = e.hit_points;
    dcb_ListPush(&dcb_ClientWorld.replica_head, e.m);
  }
  object_.position = {0, 0, 0};
  player_ThreatCheck(&object_);
  EXPECT_EQ(threat, &near_one);
  // Beyond the decoy range nothing is reported.
  threat = nullptr;
  // 0x3000000 is 0x80000 beyond the range, so no missile of the list qualifies and the hook is not
  // called.
  near_one.position.z = 0x3000000;
  player_ThreatCheck(&object_);
  EXPECT_EQ(threat, nullptr);
  dcb_ClientWorld.replica_head = saved;
}

TEST_F(PlayerAircraft, TheAutomaticTargetOptionTellsTheCockpitOfANewTarget) {
  static std::vector<DCB*> told;
  told.clear();
  player_Hooks.target_changed = [](DCB* t) { told.push_back(t); };
  _DCB_POOL long_pool{};
  long_pool.element_size = sizeof(_CLIENT_DCB);
  _CLIENT_DCB target{};
  target.pool = &long_pool;
  // The target needs hit points and a short distance, or player_TargetUpkeep would drop it earlier
  // in the same tick.
  target.hit_points = 10;
  target.position = {0, 0, 0x100000};
  int32_t saved = settings_Current.shooting;
  settings_Current.shooting = 1;
  object_.target = &target;
  tick();
  tick();
  EXPECT_EQ(told, std::vector<DCB*>{&target}) << "once, when it changed";
  settings_Current.shooting = 0;
  // Null differs from the announced target, so this would be reported if the option were on.
  // player_Think skips the announcement instead.
  object_.target = nullptr;
  tick();
  EXPECT_EQ(told.size(), 1u) << "not with the option off";
  settings_Current.shooting = saved;
}

TEST_F(PlayerAircraft, FlyToPointAndAutoLevel) {
  p()->frame.position = {0, 1000, 0};
  p()->velocity = {0, 0, 2.5f};
  object_.attitude = {0, 0, 0};
  // The plane's frame is in metres and the object in fixed-point units, about 13439 to a metre, so
  // the same height of 1000 m is set in both.
  object_.position.y = 1000 * 13439;
  // Dead ahead: w2 = 1, no bank.
  ap_Reset();
  _FVEC ahead = {0, 1000, 5000};
  ap_FlyToPoint(&ahead);
  EXPECT_NEAR(ap_State.heading_target, 0, 1e-3f);
  EXPECT_NEAR(ap_State.roll_target, 0, 1e-3f);
  EXPECT_NEAR(ap_State.pitch_target, 2.5f, 1e-3f);
  // 3 degrees off: w1 = 1, a 10-degree nose-up demand and a bank.
  ap_Reset();
  float off = 3.0f * 0.0174532925f;
  _FVEC right = {5000 * std::sin(off), 1000, 5000 * std::cos(off)};
  ap_FlyToPoint(&right);
  EXPECT_NEAR(std::fabs(ap_State.heading_target), 3.0f, 1e-2f);
  // The nose-up demand comes on top of the 2.5 degrees found straight ahead: 2.5 + 10 = 12.5. The
  // heading and bank are compared without their sign.
  EXPECT_NEAR(ap_State.pitch_target, 12.5f, 1e-2f);
  EXPECT_NEAR(std::fabs(ap_State.roll_target), 12.0f, 0.1f);
  // Far off the bank is held at 45.
  ap_Reset();
  // This point is about 89 degrees off the nose, far past where the bank stops growing.
  _FVEC side = {5000, 1000, 100};
  ap_FlyToPoint(&side);
  EXPECT_NEAR(std::fabs(ap_State.roll_target), 45.0f, 1e-2f);
  // Auto-level in a 30-degree bank asks for aileron 0.25.
  ap_Reset();
  object_.attitude.roll = angle(30);
  ap_AutoLevel(-3.5f);
  EXPECT_NEAR(ap_State.aileron_demand, 0.25f, 1e-4f);
  // The argument -3.5 comes back with its sign turned and divided by 60: about 0.058.
  EXPECT_NEAR(ap_State.elevator_demand, 3.5f / 60.0f, 1e-4f);
}

TEST_F(PlayerAircraft, PosesAndEngineSound) {
  // A model's named parts as the drawing sets them up.
  static _PAK_PART parts[PAK_NAMED_PARTS];
  static _ORIENT_OBJ_PART_STRUCT row;
  static _PAK_INFO_DETAIL detail;
  for (int32_t i = 0; i < PAK_NAMED_PARTS; ++i) {
    parts[i] = _PAK_PART{};
    // 0x123 is a marker for an untouched pitch: a part that still holds it afterwards was not
    // posed.
    parts[i].pitch = 0x123;
    row.slots[i] = &parts[i];
  }
  detail = _PAK_INFO_DETAIL{};
  detail.row = &row;
  _DCB_PART_CONTEXT saved = dcb_PartContext;
  dcb_PartContext.detail = &detail;
  p()->canopy.position = 0.5f;
  // Level 3 must leave the parts as they were; level 0 poses them.
  fm_PoseParts(3);
  for (const _PAK_PART& part : parts) EXPECT_EQ(part.pitch, 0x123);
  fm_PoseParts(0);
  EXPECT_EQ(parts[PART_CANOPY].pitch, 0x1e0000);
  // With the gear down and not crashed the gear keeps its rest pose.
  EXPECT_EQ(parts[PART_GEAR_FRONT].pitch, 0x123);
  EXPECT_EQ(parts[PART_GEAR_BACK_LEFT].pitch, 0x123);
  p()->mode_flags |= FM_GEAR_UP;
  p()->gear.position = 1;
  fm_PoseParts(0);
  EXPECT_EQ(parts[PART_GEAR_FRONT].pitch, 0x30000);
  dcb_PartContext = saved;

  // Volume and pitch from their curves; entering the afterburner plays its entry once.
  for (_FM_ENGINE& e : p()->engines) {
    e.turbine_flow = 1;
    e.flame = 1;
    e.afterburner_flow = 0;
  }
  p()->max_turbine_flow = 1;
  // This word remembers whether the afterburner was already lit. It starts at 0 so that the first
  // rise in flow counts as an entry and the repeated call does not.
  fm_Afterburning = 0;
  // The last request is cleared so that a first key of 0 proves that no sound was asked for since.
  snd_ClearLastRequest();
  fm_EngineSound();
  EXPECT_EQ(fm_EngineVolume, 230);
  EXPECT_EQ(fm_EnginePitch, 65536);
  EXPECT_EQ(snd_LastRequest().keys[0], 0);
  // One engine in afterburner is enough to play the entry; the other still has no flow.
  p()->engines[0].afterburner_flow = 0.2f;
  fm_EngineSound();
  EXPECT_EQ(snd_LastRequest().keys[0], 0x0d);
  EXPECT_EQ(snd_LastRequest().keys[1], 0);
  EXPECT_EQ(snd_LastRequest().keys[2], 0x4a);
  snd_ClearLastRequest();
  fm_EngineSound();
  EXPECT_EQ(snd_LastRequest().keys[0], 0) << "once";
  p()->max_turbine_flow = 0.15f;
  fm_EngineSound();
  EXPECT_EQ(fm_EngineVolume, 180);
}

TEST_F(PlayerAircraft, TheStatusLineShowsTheModeAndTheStatesTheSettingsAsk) {
  BINW_TABLE table;
  std::vector<uint8_t> bytes;
  std::string error;
  // The table defines just some of the texts the line can use, which lets the test see what
  // happens when one is absent.
  ASSERT_TRUE(
      binw_Compile("752 = AUTOPILOT: LEVEL\n753 = AUTOPILOT: HOME\n755 = THR %ld\n756 = GEAR\n757 = FLAPS\n"
                   "758 = BRAKE\n759 = RADAR\n764 = ALT %ld\n765 = MACH %.2f\n770 = STALL\n",
                   &table, &error))
      << error;
  ASSERT_TRUE(binw_Build(table, &bytes, &error)) << error;
  _TEXT_RESOURCE* saved = bin_GameStrings;
  bin_SetGameStrings(bin_Relocate(bytes.data(), static_cast<int32_t>(bytes.size())));
  ASSERT_NE(bin_GameStrings, nullptr);
  _SETTINGS saved_settings = settings_Current;
  settings_Current.show_throttle = 1;
  // The readouts are all switched off first, so the three enabled below are the ones that can
  // appear.
  for (int32_t& r : settings_Current.show_readouts) r = 0;
  settings_Current.show_readouts[3] = 1;
  settings_Current.show_readouts[4] = 1;
  settings_Current.show_readouts[5] = 1;
  // Parked after a respawn: gear and flaps commanded down, the parking brake, the radar on.
  p()->engines[0].throttle = 1.0f;
  p()->engines[1].throttle = 0.5f;
  p()->stall = 1;
  p()->mach = 0.5f;
  // At 4096 units a foot this reads as 1000 in the altitude item.
  object_.position.y = 1000 * 4096;
  char line[256];
  fm_StatusLine(line, sizeof line);
  // The angle-of-attack text is missing: its item is left out; the stall shows instead anyway.
  EXPECT_STREQ(line, " GEAR FLAPS BRAKE RADAR THR 100 THR 50 ALT 1000 STALL MACH 0.50");
  EXPECT_EQ(fm_AutopilotModeText(), nullptr);
  object_.autopilot_mode = 2;
  EXPECT_STREQ(fm_AutopilotModeText(), "AUTOPILOT: HOME");
  // A small buffer stays terminated.
  char small[12];
  fm_StatusLine(small, sizeof small);
  EXPECT_LT(std::strlen(small), sizeof small);
  settings_Current = saved_settings;
  // The test's table is freed while the global still points at it, and the saved one is put back
  // right after.
  bin_Free(bin_GameStrings);
  bin_SetGameStrings(saved);
}

TEST_F(PlayerAircraft, ThrustBorneFlightMovesAlongTheHeadingAndAltHoldsIt) {
  p()->mode_flags |= FM_THRUST_BORNE;
  p()->mode_flags &= ~FM_ON_GROUND;
  object_.on_ground = 0;
  p()->frame.position = {0, 100, 0};
  fm_State.thrust_velocity = {0, 0, 0};
  // A stick value of -1 moves forward, which is +z at heading 0. The step moves 5 m, and the
  // velocity left for the next step is 5 x 0.8 = 4.
  InputPacket.stick_y = -1;
  fm_PhysicsStep(&InputPacket);
  EXPECT_NEAR(p()->frame.position.z, 5.0f, 1e-4f) << "half speed without the fast-move switch";
  EXPECT_NEAR(fm_State.thrust_velocity.z, 4.0f, 1e-4f) << "the velocity shrinks to 80%";
  InputPacket.input_flags |= INPUT_ALT;
  float z = p()->frame.position.z;
  // The velocity left over is still about 4, yet the position must not change, so the switch stops
  // the movement itself.
  fm_PhysicsStep(&InputPacket);
  EXPECT_EQ(p()->frame.position.z, z);
}

// The look keys hop from an outside view to the cockpit's look slots; a hot-spot click goes to the view menu.
TEST_F(PlayerAircraft, QuickViewsOnlyFromOutsideAndHotSpotClicksOpenTheViewMenu) {
  static _VIEW_SLOT looks[4];
  const int32_t kinds[4] = {VIEW_KIND_LOOK_UP, VIEW_KIND_LOOK_BACK, VIEW_KIND_LOOK_LEFT, VIEW_KIND_LOOK_RIGHT};
  for (int i = 0; i < 4; ++i) view_Slots[kinds[i]] = &looks[i];
  struct Case {
    uint32_t flag, view_flags;
    _VIEW_SLOT* requested;
  };
  // The two view values that request nothing although a key is down, 0x32714 and 0x130, both
  // contain bit 0x100; 0x4810 and 0 do not. The last row has no key down.
  const Case cases[] = {{0x400000, 0x4810, &looks[0]}, {0x800000, 0x4810, &looks[1]},
                        {0x1000000, 0, &looks[2]},     {0x2000000, 0x4810, &looks[3]},
                        {0x1000000, 0x32714, nullptr},  // from the cockpit: nothing
                        {0x2000000, 0x130, nullptr},    // from a cockpit look view: nothing
                        {0, 0x4810, nullptr}};
  for (const Case& c : cases) {
    clear_input();
    InputPacket.input_flags |= c.flag;
    view_Flags = c.view_flags;
    // A request left by the previous case would hide a missing one, so it is cleared each time.
    view_SetRequestedSlot(nullptr);
    fm_FlightStep(&InputPacket);
    EXPECT_EQ(view_RequestedSlot, c.requested) << std::hex << c.flag << " in " << c.view_flags;
  }
  view_SetRequestedSlot(nullptr);
  view_Flags = 0;
  for (int32_t k : kinds) view_Slots[k] = nullptr;

  static std::vector<std::pair<uint32_t, int32_t>> clicks;
  clicks.clear();
  // The fixture does not reset fm_StepHooks, so this test has to clear the slot itself.
  fm_StepHooks.view_menu_open = [](uint32_t buttons, int32_t kind) { clicks.push_back({buttons, kind}); };
  clear_input();
  fm_FlightStep(&InputPacket);  // no buttons: no request
  InputPacket.mouse_buttons = 2;
  InputPacket.cursor_hotspot = 4;
  fm_FlightStep(&InputPacket);
  // Without pilot controls there is no request either.
  p()->mode_flags &= ~FM_PILOT_CONTROLS;
  fm_FlightStep(&InputPacket);
  fm_StepHooks.view_menu_open = nullptr;
  EXPECT_EQ(clicks, (std::vector<std::pair<uint32_t, int32_t>>{{2, 4}}));
}

TEST_F(PlayerAircraft, TheDebugAxesDrawTheFramesAxesACubeAndTheForcesFromThePosition) {
  struct Line {
    _FVEC from, to;
    int32_t colour;
  };
  static std::vector<Line> lines;
  lines.clear();
  // The end points are copied out, because the pointers need not stay valid after the call.
  fcam_DebugHooks.draw_line = [](const _FVEC* a, const _FVEC* b, int32_t c) { lines.push_back({*a, *b, c}); };
  _PLANE* pl = p();
  // Flying north-east-ish: the forward axis along +x, up along +y, right along -z.
  pl->frame.position = {100, 200, 300};
  // The rows are the right, up and forward axes in that order.
  pl->frame.orientation = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  pl->velocity = {2, 0.5f, 0};
  pl->forward_speed = 2;
  pl->lift = 0.3f;
  pl->airflow = {0.8f, 0.6f, 0};
  pl->parasitic_drag = 0.2f;
  fm_DrawDebugAxes();
  // The hook goes before the assertion below, which can leave the test early.
  fcam_DebugHooks.draw_line = nullptr;
  ASSERT_EQ(lines.size(), 3u + 12u + 4u);
  auto near = [](const _FVEC& a, _FVEC b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
  };
  const _FVEC o = pl->frame.position;
  // The axes and the four vectors start at the position.
  const _FVEC ends[] = {{100, 200, 290}, {100, 210, 300}, {110, 200, 300},  // right, up, forward x 10 m
                        {120, 205, 300},                                    // velocity x 10
                        {120, 200, 300},                                    // forward speed x 10 forward
                        {100, 230, 300},                                    // lift x 100 up
                        {96, 197, 300}};                                    // drag x -25 along the airflow
  const size_t vector_lines[] = {0, 1, 2, 15, 16, 17, 18};
  for (size_t i = 0; i < 7; ++i) {
    const Line& l = lines[vector_lines[i]];
    EXPECT_TRUE(near(l.from, o)) << i;
    EXPECT_TRUE(near(l.to, ends[i])) << i << ": " << l.to.x << " " << l.to.y << " " << l.to.z;
  }
  EXPECT_EQ(lines[0].colour, FM_DEBUG_RIGHT);
  EXPECT_EQ(lines[16].colour, FM_DEBUG_VELOCITY);
  // The cube's edges: each 1 m long, each end half a metre from the position along every axis.
  for (size_t i = 3; i < 15; ++i) {
    const Line& l = lines[i];
    const float dx = l.to.x - l.from.x, dy = l.to.y - l.from.y, dz = l.to.z - l.from.z;
    EXPECT_NEAR(dx * dx + dy * dy + dz * dz, 1.0f, 1e-4f) << i;
    for (const _FVEC& e : {l.from, l.to}) {
      EXPECT_NEAR(std::fabs(e.x - o.x), 0.5f, 1e-4f) << i;
      EXPECT_NEAR(std::fabs(e.y - o.y), 0.5f, 1e-4f) << i;
      EXPECT_NEAR(std::fabs(e.z - o.z), 0.5f, 1e-4f) << i;
    }
    EXPECT_EQ(l.colour, FM_DEBUG_CUBE);
  }
}

TEST_F(PlayerAircraft, TheDeveloperPagesHoldTheirLines) {
  char lines[FM_PAGE_LINES][FM_PAGE_LINE];
  // The count is asserted first because the buffer starts uninitialised and lines past the count
  // hold nothing readable.
  ASSERT_EQ(fm_DebugPageLines(1, lines, FM_PAGE_LINES), 14);
  EXPECT_STREQ(lines[5], "WING-BOURNE MODE (jet)") << "the gear is commanded down at a reset";
  EXPECT_STREQ(lines[8], "ON THE GROUND");
  // The gear percentage runs toward retracted, so 0.00% goes with DOWN=1.
  EXPECT_STREQ(lines[6], "CANOPY 100.00%, AIR BRAKE 100.00%, LANDING GEAR 0.00%, UP=0, DOWN=1");
  ASSERT_EQ(fm_DebugPageLines(2, lines, FM_PAGE_LINES), 13);
  EXPECT_STREQ(lines[6], "NOT IN AUTO PILOT MODE");
  EXPECT_STREQ(lines[11], "CHUTE =   0% (  0%)");
  ASSERT_EQ(fm_FlightDataLines(lines, FM_PAGE_LINES), 26);
  EXPECT_STREQ(lines[6], "ENGINE (LEFT):");
  EXPECT_STREQ(lines[11], "FLAME STATUS : OK");
  EXPECT_STREQ(lines[16], "ENGINE (RIGHT):");
  // A short table takes what fits.
  EXPECT_EQ(fm_FlightDataLines(lines, 3), 3);
}

TEST_F(PlayerAircraft, TheObjectHelpersOfTheFlightStep) {
  // The shake loses an eighth a tick; small terms become 0.
  object_.shake[0] = 0x10000;
  object_.shake[1] = -0x10000;
  object_.shake[2] = 9;
  fm_DecayShake(&object_);
  // 0x10000 loses 0x2000, and the negative term mirrors it.
  EXPECT_EQ(object_.shake[0], 0xe000);
  EXPECT_EQ(object_.shake[1], -0xe000);
  EXPECT_EQ(object_.shake[2], 0) << "9 - 1 = 8 is within the dead band";
  // The level byte ramps by its step and stops at 32 or 0.
  object_.level = 30;
  object_.level_step = 4;
  fm_RampLevel(&object_);
  // 30 + 4 passes 32 and stays at 34: the ramp stops by clearing the step and does not pull the
  // level back to 32.
  EXPECT_EQ(object_.level, 34);
  EXPECT_EQ(object_.level_step, 0);
  object_.level = 2;
  object_.level_step = -1;
  fm_RampLevel(&object_);
  EXPECT_EQ(object_.level, 1);
  EXPECT_EQ(object_.level_step, -1);
  // The speed word from the direction words.
  object_.direction = {3 << 16, 4 << 16, 0};
  // A 3-4-5 triangle gives an exact result. The square of 4 << 16 is 2^36, so the sum does not fit
  // 32 bits and the case also covers wide arithmetic.
  fm_ObjectSpeed(&object_);
  EXPECT_EQ(object_.speed, 5 << 16);
}

}  // namespace
