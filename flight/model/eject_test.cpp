// Pilot ejection: the seat's start, the canopy rules, the pose weight, the phases in order, touching down while
// opening, the results, a full special pool and the dropped seat.
#include "flight/model/eject.h"

#include <gtest/gtest.h>

#include <utility>

#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "graphics/fcam.h"
#include "shell/fmat.h"
#include "shell/mem.h"
#include "world/dcb_draw_fixture.h"
#include "world/fx.h"

namespace {

// Runs the ejection tick by tick in a local client world, by calling the think routine a record
// currently holds. The page and result hooks append to two shared lists, which SetUp empties, so a
// test can compare the whole sequence of calls. The fixture supplies the models, the aircraft and
// a view slot; the seat is picked up from that slot after eject_Start. Tests then set the seat's
// height, attitude and fall themselves and watch the think pointer change from phase to phase.
std::vector<int32_t> pages, results;
void page(int32_t p) { pages.push_back(p); }
void result(int32_t r) { results.push_back(r); }

class Ejection : public ObjectDrawTest {
 protected:
  void SetUp() override {
    ObjectDrawTest::SetUp();
    // Taken before the level and its models are set up; TearDown hands this mark to
    // mem_ReleaseFrom after it has flushed the model cache.
    mark_ = mem_Alloc(0, 4, 0, "test level mark");
    level_ResetGlobals();
    dcb_ClearWorlds();
    session_IsLocal = 1;
    ASSERT_TRUE(dcb_CreateClientWorld());
    // The seat set: shapes of one vertex count each.
    for (int32_t role = 0; role < 15; ++role) {
      // The shown pilot and canopy are second loads of a key shape, as level loading loads them.
      if (role == EJECT_MODEL_PILOT || role == EJECT_MODEL_CANOPY) continue;
      // The box's half depth grows with the role, 0x8200 for pose A and 0x8300 for pose B, so the
      // key shapes differ while their vertex counts match, as the morph needs.
      PAKW_MESH mesh = box_mesh({colour_entry(1 + role % 14)}, {-0x8000, -0x8000, -0x8000 - role * 0x100},
                                {0x8000, 0x8000, 0x8000 + role * 0x100});
      PAKW_MODEL m = pakw_SingleMesh("seat" + std::to_string(role), mesh);
      m.lods[0].distance = 0x20000000;
      _PAK_HEADER* model = load("seat" + std::to_string(role) + ".pak", m);
      ASSERT_NE(model, nullptr);
      Level.effect_models[LEVEL_FX_SEATS + role] = {model, LEVEL_FX_SEATS + role};
      Level.model_slots[LEVEL_FX_SEATS + role] = model;
    }
    // These entries hold the same pointer as their key shape. A morph written straight through
    // them would change the key too, which is why the start test compares the seat's model with
    // pose A's.
    for (auto [shown, key] : {std::pair<int32_t, int32_t>{EJECT_MODEL_PILOT, EJECT_MODEL_POSE_A},
                              std::pair<int32_t, int32_t>{EJECT_MODEL_CANOPY, 5}}) {
      Level.effect_models[LEVEL_FX_SEATS + shown] = {Level.effect_models[LEVEL_FX_SEATS + key].model,
                                                     LEVEL_FX_SEATS + shown};
      Level.model_slots[LEVEL_FX_SEATS + shown] = Level.effect_models[LEVEL_FX_SEATS + key].model;
    }
    aircraft_ = static_cast<_PLAYER_DCB*>(dcb_TakeClientId(&dcb_ClientWorld.pools[DCB_POOL_PLAYERS]));
    ASSERT_NE(aircraft_, nullptr);
    aircraft_->position = {0x1000000, 0x1000000, 0x1000000};
    aircraft_->displacement = {0, 0, 0x2000};
    aircraft_->side_flags = DCB_PLAYER;
    aircraft_->think = player_Think;
    plane_ = new _PLANE{};
    fmat_FrameIdentity(&plane_->frame);
    plane_->frame.position = {100.0f, 1200.0f, 200.0f};
    // The start must clear the first two flags and leave the gear flag; the first test checks for
    // exactly that remainder.
    plane_->mode_flags = FM_PILOT_CONTROLS | FM_NO_INPUT | FM_GEAR_UP;
    Plane.instance = plane_;
    Plane.current_class.sound_sets[0] = 0;
    slot_ = _VIEW_SLOT{};
    // The ejection puts its seat into this slot's object, which is how start() finds it.
    view_Slots[VIEW_KIND_EJECTION] = &slot_;
    eject_Flag = 0;
    frame_CameraKeys = 1;
    pages.clear();
    results.clear();
    frame_Layers = _FRAME_LAYERS{};
    frame_Layers.select_page = page;
    player_Hooks = _PLAYER_HOOKS{};
    player_Hooks.set_mission_result = result;
  }
  // The globals that point at the fixture's slot and plane are nulled before those objects go
  // away.
  void TearDown() override {
    view_Slots[VIEW_KIND_EJECTION] = nullptr;
    view_SetRequestedSlot(nullptr);
    Plane.instance = nullptr;
    delete plane_;
    frame_Layers = _FRAME_LAYERS{};
    player_Hooks = _PLAYER_HOOKS{};
    eject_Flag = 0;
    dcb_ClearWorlds();
    pak_FlushCache();
    mem_ReleaseFrom(mark_);
    session_IsLocal = 0;
    ObjectDrawTest::TearDown();
  }
  // eject_Start returns nothing, so the slot tells the outcome. A refused start leaves the slot's
  // old object in place, so a test that starts again clears it first.
  _COMMON_DCB* start() {
    eject_Start(aircraft_);
    return static_cast<_COMMON_DCB*>(slot_.object);
  }
  // A seat in free fall at an altitude over flat ground at 0.
  _COMMON_DCB* falling(int32_t altitude, _ATTITUDE attitude, int32_t vertical) {
    _COMMON_DCB* s = start();
    EXPECT_NE(s, nullptr);
    s->position.y = altitude;
    s->attitude = attitude;
    // Replaces the motion taken over from the aircraft, so the seat begins with no sideways or
    // forward speed.
    s->displacement = {0, vertical, 0};
    s->spin_counter = 0;
    return s;
  }
  void* mark_ = nullptr;
  _PLAYER_DCB* aircraft_ = nullptr;
  _PLANE* plane_ = nullptr;
  _VIEW_SLOT slot_{};
};

// Counts the calls made while the routine stays the same, including the call that installs the
// next one. The limit ends the loop if a phase never gives way.
int32_t ticks_in(_COMMON_DCB* s, DCB_ROUTINE think, int32_t limit = 10000) {
  int32_t n = 0;
  while (s->think == think && n < limit) {
    s->think(s);
    ++n;
  }
  return n;
}

TEST_F(Ejection, TheSeatLeavesAheadAndUpwardOnceAndNeverOnTheGround) {
  aircraft_->on_ground = 1;
  EXPECT_EQ(start(), nullptr);
  EXPECT_EQ(eject_Flag, 0);
  aircraft_->on_ground = 0;
  _COMMON_DCB* s = start();
  ASSERT_NE(s, nullptr);
  // The plane's frame is the identity at z = 200, so 208 puts the seat 8 metres ahead.
  _FVEC ahead = {100.0f, 1200.0f, 208.0f};
  _FIX_VECTOR expected;
  fcam_MetresToPosition3(&ahead, &expected);
  EXPECT_EQ(s->position.x, expected.x);
  EXPECT_EQ(s->position.z, expected.z);
  // The upward speed is new, while the forward 0x2000 below is the aircraft's own; the margin of 2
  // allows for rounding.
  EXPECT_NEAR(s->displacement.y, 0x4000, 2);
  EXPECT_EQ(s->displacement.z, 0x2000);
  EXPECT_EQ(s->think, eject_ThinkSeat);
  EXPECT_EQ(s->draw, player_DrawAircraft);
  EXPECT_EQ(eject_Flag, 1);
  EXPECT_EQ(frame_CameraKeys, 0);
  EXPECT_EQ(pages, std::vector<int32_t>{5});
  EXPECT_EQ(aircraft_->think, player_ThinkDive);
  EXPECT_EQ(plane_->mode_flags, uint32_t{FM_GEAR_UP});
  EXPECT_EQ(view_Look.distance, 0x20000);
  EXPECT_GE(dcb_CountList(nullptr) + (700 - dcb_CountFree(&dcb_ClientWorld.pools[DCB_POOL_COMMON])), 2);
  // The shown pilot is a shape of its own, so that the morph leaves pose A as it was.
  EXPECT_NE(s->model, Level.effect_models[int32_t{LEVEL_FX_SEATS} + EJECT_MODEL_POSE_A].model);
  // A second time nothing more.
  slot_.object = nullptr;
  // The slot was emptied first, so a null here means that no second seat was made, not that the
  // first one is still being read.
  EXPECT_EQ(start(), nullptr);
  // The next flight's start clears the flag and gives the camera keys back: the pilot may eject again.
  aircraft_->think = player_Think;
  frame_ResetState();
  EXPECT_EQ(eject_Flag, 0);
  EXPECT_EQ(frame_CameraKeys, 1);
  EXPECT_NE(start(), nullptr);
}

TEST_F(Ejection, WithTheSpecialPoolFullNothingChanges) {
  // Takes records until the pool has none left. The refused start must then leave the flag, camera
  // keys, page, think routine and pilot controls untouched.
  while (dcb_TakeClientId(&dcb_ClientWorld.pools[DCB_POOL_SPECIAL])) {
  }
  EXPECT_EQ(start(), nullptr);
  EXPECT_EQ(eject_Flag, 0);
  EXPECT_EQ(frame_CameraKeys, 1);
  EXPECT_TRUE(pages.empty());
  EXPECT_EQ(aircraft_->think, player_Think);
  EXPECT_EQ(plane_->mode_flags & FM_PILOT_CONTROLS, uint32_t{FM_PILOT_CONTROLS});
}

TEST_F(Ejection, TheCanopyOpensByHeightAndAttitude) {
  const int32_t level = 0xDAC0;  // what one tick of levelling takes off
  // The cases lie on both sides of the limits: at 900 feet the pitch limit is between 0x77 and
  // 0x79 in the high word, at 2000 feet between 0x3F and 0x40. At 2000 feet a fall of 0x300 is too
  // slow, and at 11000 feet even a level, fast fall keeps the canopy closed.
  struct Case {
    int32_t feet, pitch, vertical;
    bool opens;
  } cases[] = {
      {900, 0x770000, 0, true},        {900, 0x790000, 0, false},       {2000, 0x400000, -0x1000, false},
      {2000, 0x3F0000, -0x1000, true}, {2000, 0x3F0000, -0x300, false}, {11000, 0, -0x2000, false},
  };
  for (const Case& c : cases) {
    // A set flag would refuse the next case's start.
    eject_Flag = 0;
    slot_.object = nullptr;
    // One foot is 0x1000, so 900 feet becomes 0x384000. Adding one tick of levelling makes the
    // think routine judge the listed pitch itself.
    _COMMON_DCB* s = falling(c.feet << 12, {0, c.pitch + level, 0}, c.vertical);
    ASSERT_NE(s, nullptr);
    s->think(s);
    EXPECT_EQ(s->think == eject_ThinkCanopyOpening, c.opens) << c.feet << " " << std::hex << c.pitch;
    dcb_Discard(s);
    dcb_FlushClient();
  }
}

TEST_F(Ejection, ThePoseWeightClimbsFallsBackAndStays) {
  // High enough that the canopy stays closed for all 300 ticks, leaving the free-fall weight to
  // run its full course.
  _COMMON_DCB* s = falling(20000 << 12, {0, 0, 0}, 0);
  std::vector<int32_t> weights;
  for (int32_t i = 0; i < 300; ++i) {
    s->think(s);
    weights.push_back(s->morph.blend);
  }
  EXPECT_EQ(s->think, eject_ThinkSeat);
  // The weight starts below 0, climbs to 340, past the 256 of a full pose B, and settles at -32
  // with its step at 0.
  EXPECT_EQ(weights[0], -60);
  int32_t top = *std::max_element(weights.begin(), weights.end());
  EXPECT_EQ(top, 0x154);
  EXPECT_EQ(weights.back(), -0x20);
  EXPECT_EQ(s->morph.step, 0);
}

TEST_F(Ejection, ThePhasesLast64Then16Then48TicksAndTheLandingShowsTheStatistics) {
  _COMMON_DCB* s = falling(500 << 12, {0, 0, 0}, -0x1000);
  s->think(s);
  ASSERT_EQ(s->think, eject_ThinkCanopyOpening);
  EXPECT_NE(s->dropped_seat, nullptr);
  EXPECT_EQ(ticks_in(s, eject_ThinkCanopyOpening), 64);
  EXPECT_EQ(s->think, eject_ThinkDescent);
  // The length of the descent depends on the height, so its tick count is not checked.
  ticks_in(s, eject_ThinkDescent);
  // The resting height is two feet above the flat ground at 0.
  EXPECT_EQ(s->position.y, 0x2000);
  // Page 5 comes from the start and page 4 from the landing; a landing under the canopy reports no
  // mission result.
  EXPECT_EQ(pages, (std::vector<int32_t>{5, 4}));
  EXPECT_TRUE(results.empty());
  // Saved before the collapse, because the collapse and the fold together raise it by 2.
  int32_t step = s->morph.step;
  EXPECT_EQ(ticks_in(s, eject_ThinkCanopyCollapse), 16);
  EXPECT_EQ(ticks_in(s, eject_ThinkCanopyFold), 48);
  EXPECT_EQ(s->think, eject_ThinkChuteOnGround);
  EXPECT_EQ(s->morph.step, step + 2);
}

TEST_F(Ejection, TouchingTheGroundWhileOpeningFinishesTheOpeningOnTheTerrain) {
  // Eight feet above the resting height at four feet a tick, so the ground is reached about two
  // ticks into the fall.
  _COMMON_DCB* s = falling(0x2000 + 0x8000, {0, 0, 0}, -0x4000);
  s->think(s);
  ASSERT_EQ(s->think, eject_ThinkCanopyOpening);
  for (int32_t i = 0; i < 10; ++i) s->think(s);
  EXPECT_EQ(s->position.y, 0x2000);
  EXPECT_EQ(s->think, eject_ThinkCanopyOpening);
  // Ten opening ticks have already run, and 54 more make up the usual 64: touching down neither
  // shortens nor restarts the opening.
  EXPECT_EQ(ticks_in(s, eject_ThinkCanopyOpening), 54);
}

TEST_F(Ejection, ASeatReachingTheGroundClosedFailsTheMission) {
  // The height is already below the resting height and the pitch is too steep for the canopy, so a
  // single tick ends in the splat.
  _COMMON_DCB* s = falling(0x1000, {0, 0x1000000, 0}, -0x2000);
  s->think(s);
  EXPECT_EQ(s->think, eject_ThinkSplat);
  EXPECT_EQ(s->draw, eject_DrawSplat);
  EXPECT_EQ(results, std::vector<int32_t>{2});
  EXPECT_EQ(pages, (std::vector<int32_t>{5, 4}));
  hardware();
  // The camera stands 64 feet above and 512 feet behind the mark. The matrix is rebuilt from that
  // position before the object is taken to view space and drawn.
  view_CameraPosition = {s->position.x, s->position.y + 0x40000, s->position.z - 0x200000};
  view_RebuildCameraMatrix();
  dcb_ToViewSpace(s);
  s->draw(s);
  EXPECT_EQ(s->model, Level.effect_models[int32_t{LEVEL_FX_SEATS} + EJECT_MODEL_POSE_A].model);
  EXPECT_FALSE(recorded.empty());
}

TEST_F(Ejection, TheDroppedSeatBouncesAndComesToRest) {
  _COMMON_DCB* s = falling(300 << 12, {0, 0, 0}, -0x1000);
  // This tick opens the canopy, and the opening is what releases the dropped seat.
  s->think(s);
  auto* d = static_cast<_COMMON_DCB*>(s->dropped_seat);
  ASSERT_NE(d, nullptr);
  int32_t bounces = 0, ticks = 0;
  int32_t last_vertical = d->displacement.y;
  // Phase 0 marks a seat at rest; the tick limit stops the loop if it never settles.
  while (d->morph.phase != 0 && ticks < 5000) {
    d->think(d);
    // A bounce is a change from falling to rising between two ticks, so an upward speed at release
    // is not counted.
    if (last_vertical < 0 && d->displacement.y > 0) ++bounces;
    last_vertical = d->displacement.y;
    ++ticks;
  }
  EXPECT_LT(ticks, 5000);
  EXPECT_GE(bounces, 1);
  EXPECT_EQ(d->position.y, 0x2000);
  EXPECT_EQ(d->displacement.x, 0);
  EXPECT_EQ(d->rates.pitch, 0);
}

}  // namespace
