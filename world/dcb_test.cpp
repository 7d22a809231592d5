// Tests of the world objects: pools and queues, statics in the block grid, kind lists and the damage routine.
#include "world/dcb.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"
#include "world/dcb_hooks.h"
#include "world/level.h"
#include "world/objq.h"
#include "world/terrain_blocks.h"

namespace {

// Runs the world-object code against a server world that is built anew for each test. SetUp swaps
// in empty hooks, resets the globals and creates the pools; the tests then take objects, queue
// activations and releases, and flush before they look at the lists. Those requests change the
// active list at the flush, so the checks follow dcb_FlushServer. The state is global (the server
// world, Level, the session flags, the hit record), which is why TearDown puts the hooks, flags
// and record back.
class WorldObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_hooks_ = dcb_Hooks;
    dcb_Hooks = {};  // the damage routine's calls out of the world are the tests' own
    testkit_InitPools();
    // Allocated ahead of the block tables and the world, so that TearDown can hand it to
    // mem_ReleaseFrom as the point to release from.
    mark_ = mem_Alloc(0, 4, 0, "test level mark");
    level_ResetGlobals();
    dcb_ClearWorlds();
    ASSERT_EQ(terrain_AllocBlockTables(), 0);
    // Both flags are set before the world is created. The list test clears session_IsLocal later
    // to show that the kind lists depend on it.
    session_IsServer = 1;
    session_IsLocal = 1;
    ASSERT_TRUE(dcb_CreateServerWorld());
  }
  void TearDown() override {
    // The worlds are cleared before the memory is released, so they do not keep pointing into
    // storage that has gone.
    dcb_ClearWorlds();
    mem_ReleaseFrom(mark_);
    session_IsServer = 0;
    session_IsLocal = 0;
    dcb_Hooks = saved_hooks_;
    weap_HitRecord = {};
  }
  _DCB_POOL* pool(int32_t which) { return dcb_Pool(&dcb_ServerWorld, which); }
  // Takes an element straight from a server pool without activating it. The tests queue it
  // themselves when they need it on the active list.
  _CLIENT_DCB* take(int32_t which = DCB_POOL_COMMON) { return dcb_Long(dcb_TakeServerId(pool(which))); }
  // dcb_TakeDamage reads the hit from the global weap_HitRecord, not from arguments, so the record
  // must be filled first. The scale is 16.16: the default 0x10000 is 1.0, and damage 120 at 0x8000
  // counts as 60.
  void hit(DCB* object, int32_t damage, int32_t scale = 0x10000) {
    weap_HitRecord.damage = damage;
    weap_HitRecord.scale = scale;
    dcb_TakeDamage(object);
  }
  void* mark_ = nullptr;
  _DCB_HOOKS saved_hooks_{};
};

TEST_F(WorldObjects, PoolsHoldTheirElementsAndRefuseWhenEmpty) {
  EXPECT_EQ(dcb_CountFree(pool(DCB_POOL_PLAYERS)), 16);
  EXPECT_EQ(dcb_CountFree(pool(DCB_POOL_STATIC)), 700);
  // The server world has no special pool, and dcb_Pool answers null for it.
  EXPECT_EQ(dcb_Pool(&dcb_ServerWorld, DCB_POOL_SPECIAL), nullptr);
  // A pool of two elements can be emptied with two takes, which makes the refusal easy to reach.
  _DCB_POOL small;
  ASSERT_TRUE(dcb_CreatePool(sizeof(_COMMON_DCB), 2, &small, &dcb_ServerWorld, "small"));
  DCB* a = dcb_TakeServerId(&small);
  DCB* b = dcb_TakeServerId(&small);
  ASSERT_TRUE(a && b && a != b);
  EXPECT_EQ(a->pool, &small);
  EXPECT_EQ(a->pool_mark, 1);
  uint32_t serial_before = b->serial;
  EXPECT_EQ(dcb_TakeServerId(&small), nullptr);
  EXPECT_EQ(dcb_TakeClientId(&small), nullptr);
  EXPECT_EQ(dcb_CountFree(&small), 0);
  // The refused take used no serial.
  DCB* c = dcb_TakeServerId(pool(DCB_POOL_UNITS));
  // Serials step by 2, so exactly one step after b shows that neither refused take moved the
  // counter.
  EXPECT_EQ(c->serial, serial_before + 2);
  EXPECT_FALSE(dcb_CreatePool(sizeof(DCB), 1, &small, &dcb_ServerWorld, "one"));
}

// The expected sequence is a, a + 2, a + 4 across three different pools, then a + 6 after the
// world is created again. Steps of 2 from an odd start keep the serials odd.
TEST_F(WorldObjects, SerialsAreOddAndShareOneCounterAcrossPools) {
  DCB* a = dcb_TakeServerId(pool(DCB_POOL_COMMON));
  DCB* b = dcb_TakeServerId(pool(DCB_POOL_PLAYERS));
  DCB* c = dcb_TakeServerId(pool(DCB_POOL_STATIC));
  EXPECT_EQ(a->serial % 2, 1u);
  EXPECT_EQ(b->serial, a->serial + 2);
  EXPECT_EQ(c->serial, a->serial + 4);
  // A new level does not restart the counter.
  ASSERT_TRUE(dcb_CreateServerWorld());
  EXPECT_EQ(dcb_TakeServerId(pool(DCB_POOL_COMMON))->serial, a->serial + 6);
  dcb_ClientIdBase = 7;
  ASSERT_TRUE(dcb_CreateClientWorld());
  DCB* e = dcb_TakeClientId(dcb_Pool(&dcb_ClientWorld, DCB_POOL_COMMON));
  // The base set before the client world was created comes back in the upper 16 bits of the id.
  EXPECT_EQ(e->client_id >> 16, 7u);
}

TEST_F(WorldObjects, ReleasingTwiceReturnsTheObjectOnce) {
  _CLIENT_DCB* a = take();
  dcb_QueueActivate(a);
  // Queueing alone does not link the object; the flush puts it at the head of the active list.
  dcb_FlushServer();
  EXPECT_EQ(dcb_ServerWorld.active_head, a);
  dcb_QueueRelease(a);
  // Both requests are made before one flush. If the second were honoured too, the element would
  // enter the free list twice and the count would not come back to 700.
  dcb_QueueRelease(a);
  dcb_FlushServer();
  EXPECT_EQ(dcb_ServerWorld.active_head, nullptr);
  EXPECT_EQ(dcb_CountFree(pool(DCB_POOL_COMMON)), 700);
  // The element comes back first.
  EXPECT_EQ(take(), a);
}

// Think routine of the test: the first object releases the second.
DCB* victim = nullptr;
// Kept at file scope because think and step routines are plain functions that receive just their
// own object. The test resets it before use.
int32_t victim_steps = 0;
void think_release(DCB*) { dcb_QueueRelease(victim); }
bool step_count(DCB*) {
  ++victim_steps;
  return false;
}

// The think routine of a queues the release of b while the passes are running. The release takes
// effect at the flush, so b is still on the active list for its second step and is counted once.
// After the flush it is gone, and further passes leave the count at 1.
TEST_F(WorldObjects, AReleasedObjectStillTakesThatTicksSecondStep) {
  _CLIENT_DCB* b = take();
  _CLIENT_DCB* a = take();
  victim = b;
  victim_steps = 0;
  b->second_step = step_count;
  dcb_QueueActivate(b);
  dcb_QueueActivate(a);
  dcb_FlushServer();
  ASSERT_EQ(dcb_CountList(dcb_ServerWorld.active_head), 2);
  a->think = think_release;
  dcb_RunObjectPasses(&dcb_ServerWorld);
  dcb_FlushServer();
  EXPECT_EQ(victim_steps, 1);
  EXPECT_EQ(dcb_ServerWorld.active_head, a);
  EXPECT_EQ(dcb_CountList(dcb_ServerWorld.active_head), 1);
  // Without this the next pass would queue another release of an object that has already been
  // returned.
  a->think = nullptr;
  dcb_RunObjectPasses(&dcb_ServerWorld);
  EXPECT_EQ(victim_steps, 1);
}

// Three activations and one release wait in the queues together. The flush must leave two objects
// active and 698 of 700 free, so the released one goes back to its pool without showing up in the
// active list.
TEST_F(WorldObjects, ReleaseBeforeActivationIsDroppedAtTheFlush) {
  _CLIENT_DCB* a = take();
  _CLIENT_DCB* b = take();
  _CLIENT_DCB* c = take();
  dcb_QueueActivate(a);
  dcb_QueueActivate(b);
  dcb_QueueActivate(c);
  dcb_QueueRelease(b);
  dcb_FlushServer();
  EXPECT_EQ(dcb_CountList(dcb_ServerWorld.active_head), 2);
  for (_CLIENT_DCB* o = dcb_ServerWorld.active_head; o; o = o->active_next) EXPECT_NE(o, b);
  EXPECT_EQ(dcb_CountFree(pool(DCB_POOL_COMMON)), 698);
  // The flush also has to empty the release queue, or the next one would handle the same object
  // again.
  EXPECT_EQ(pool(DCB_POOL_COMMON)->release_head, nullptr);
}

// The two positions sit on either side of a block border: 0x1FFFFFF >> 25 is 0 and 0x2000000 >> 25
// is 1. With 128 blocks to a row, b lands at index 1 + 128.
TEST_F(WorldObjects, StaticsLieInTheirGridBlock) {
  DCB* a = dcb_SpawnStatic(0x1FFFFFF, 0, nullptr, 0, 0, 0x20000, -1, 3);
  DCB* b = dcb_SpawnStatic(0x2000000, 0x2000000, nullptr, 0x02, DCB_NEUTRAL, 0, 0x1000, 4);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(terrain_BlockObjects[0], a);
  EXPECT_EQ(terrain_BlockObjects[1 + 128], b);
  EXPECT_EQ(b->position.y, 0x100);  // the preset altitude >> 4
  // a was spawned with side flags of 0, so both bits here were added by the spawner.
  EXPECT_EQ(a->side_flags, DCB_STATIC | DCB_NOAI);
  EXPECT_EQ(b->side_flags, DCB_STATIC | DCB_NEUTRAL | DCB_NOAI);
  EXPECT_EQ(a->hit_points, 100);
  EXPECT_EQ(a->iff_mask2, 0x20);
  EXPECT_EQ(a->damage, dcb_TakeDamage);
  EXPECT_EQ(a->attitude.yaw, 0x20000);
  EXPECT_EQ(Level.static_count, 2);
  EXPECT_EQ(Level.static_list[1], b);
}

// The pool holds 700 statics. The 701st spawn must answer null and must leave the level's count
// alone.
TEST_F(WorldObjects, AFullStaticPoolAnswersNull) {
  for (int32_t i = 0; i < 700; ++i) ASSERT_NE(dcb_SpawnStatic(0, 0, nullptr, 0, 0, 0, -1, 0), nullptr);
  EXPECT_EQ(dcb_SpawnStatic(0, 0, nullptr, 0, 0, 0, -1, 0), nullptr);
  EXPECT_EQ(Level.static_count, 700);
}

// One object more than the list holds is inserted. The sides alternate, so the limit of 128 is
// shown to count friendly and enemy sites together.
TEST_F(WorldObjects, TheSamListTakes128) {
  for (int32_t i = 0; i < 129; ++i) {
    DCB* o = dcb_TakeServerId(pool(DCB_POOL_STATIC));
    o->list_bits = DCB_LIST_SAM | DCB_LIST_BOMB_TARGET;
    o->side_flags = i % 2 ? DCB_ENEMY : DCB_FRIENDLY;
    dcb_InsertIntoGrid(o);
  }
  EXPECT_EQ(Level.sam_list.count, 128);
  EXPECT_EQ(Level.bomb_target_list.count, 0);  // the bomb-target flag is not set
  // A server without a local client keeps no lists.
  session_IsLocal = 0;
  DCB* o = dcb_TakeServerId(pool(DCB_POOL_STATIC));
  o->list_bits = DCB_LIST_OBJECT_TABLE;
  dcb_InsertIntoGrid(o);
  EXPECT_EQ(Level.object_table.count, 0);
}

// The upper bounds are inclusive: 0x20000 still gives the first husk and 0x20001 the second. The
// largest value checks that sizes are compared unsigned, since as a signed number it would be -1
// and fall into the lowest band.
TEST_F(WorldObjects, WreckBandsBySize) {
  struct {
    uint32_t size;
    int32_t wreck;
  } cases[] = {{0, LEVEL_FX_HUSK1},       {0x20000, LEVEL_FX_HUSK1}, {0x20001, LEVEL_FX_HUSK2},
               {0x80000, LEVEL_FX_HUSK2}, {0x80001, LEVEL_FX_HUSK4}, {0xFFFFFFFF, LEVEL_FX_HUSK4}};
  for (const auto& c : cases) EXPECT_EQ(dcb_WreckFor(c.size), c.wreck) << c.size;
}

int32_t destroyed_calls = 0;
int32_t death_calls = 0;
void count_destroyed(DCB*) { ++destroyed_calls; }
void count_death(DCB*) { ++death_calls; }
void some_think(DCB*) {}

TEST_F(WorldObjects, DamageDestroysAtExactlyZeroAndClamps) {
  _PAK_HEADER model{}, husk{};
  // This is the inclusive top of the middle band, so the wreck must be HUSK2, the one effect model
  // filled in below.
  model.size = 0x80000;
  Level.effect_models[LEVEL_FX_HUSK2] = {&husk, 42};
  dcb_Hooks.object_destroyed = count_destroyed;
  destroyed_calls = death_calls = 0;

  _CLIENT_DCB* a = take();
  a->model = &model;
  a->hit_points = 100;
  a->static_index = 5;
  a->think = some_think;
  a->death = count_death;
  a->list_bits = 0xFF;
  // The link field is marked as unlinked before the object is appended to the registered list.
  a->registered_prev = OBJQ_UNLINKED;
  objq_ListAppend(a);
  _CLIENT_DCB* hunter = take();
  hunter->registered_prev = OBJQ_UNLINKED;
  objq_ListAppend(hunter);
  // Gives the destruction a reference to clean up: a must leave the registered list and the
  // hunter's target must become null.
  hunter->target = a;

  // 100 - 40 leaves 60, so the next hit can bring the points to exactly 0.
  hit(a, 40);
  EXPECT_EQ(a->hit_points, 60);
  hit(a, 120, 0x8000);  // 60 x 0.5: exactly 0
  EXPECT_EQ(a->hit_points, 0);
  EXPECT_EQ(a->model, &husk);
  EXPECT_EQ(a->model_slot, 42);
  EXPECT_EQ(a->think, nullptr);
  EXPECT_EQ(a->list_bits, 0);
  // The destroyed state is stored at the object's static_index, here 5.
  EXPECT_EQ(Level.world_state[LEVEL_DESTROYED_STATE + 5], 1);
  EXPECT_EQ(destroyed_calls, 1);
  EXPECT_EQ(death_calls, 1);
  EXPECT_EQ(dcb_ServerWorld.registered_head, hunter);
  EXPECT_EQ(hunter->target, nullptr);
  hit(a, 100);  // a wreck takes no more damage
  EXPECT_EQ(destroyed_calls, 1);

  // A hit far beyond the hit points: a 16-bit subtraction would wrap back to positive.
  _CLIENT_DCB* b = take();
  b->hit_points = 100;
  b->side_flags = DCB_NOAI;
  b->think = some_think;
  b->registered_prev = OBJQ_UNLINKED;
  Level.quick_mission = 1;
  b->static_index = 6;
  // 0x7FFF x 3.0 is 98301 points of damage against 100, so the result must be held at 0.
  hit(b, 0x7FFF, 0x30000);
  EXPECT_EQ(b->hit_points, 0);
  EXPECT_EQ(b->think, some_think);                             // NOAI keeps its think routine
  EXPECT_EQ(Level.world_state[LEVEL_DESTROYED_STATE + 6], 0);  // nothing remembered in a quick mission
}

TEST_F(WorldObjects, PlacementAndMotion) {
  _PAK_HEADER model{};
  model.base_height = 0x500;
  _CLIENT_DCB* a = take();
  a->model = &model;
  dcb_PlaceOnGround(a, 0x10000);
  // The altitude argument is shifted right by 4, 0x10000 >> 4 = 0x1000, and the model's base
  // height is added, giving 0x1500.
  EXPECT_EQ(a->position.y, 0x1000 + 0x500);
  a->render_flags = DCB_RENDER_NO_SIZE;
  model.size = 9;
  // The render flag wins over the model: the size is 9, yet 0 is reported.
  EXPECT_EQ(dcb_ModelSize(a), 0u);
  a->attitude = {FIX_QUARTER_TURN, 0, 0};  // facing +x
  a->speed = 0x20000;
  a->position = {-0x10000, 0, 0};
  // One step moves the object by its speed along its heading: -0x10000 + 0x20000 = 0x10000. The
  // tolerances allow for rounding in the sine and the product.
  dcb_ThinkFly(a);
  EXPECT_NEAR(a->direction.x, 0x10000, 2);
  EXPECT_NEAR(a->position.x, 0x10000, 4);  // wrapped past 0
  a->age = 1;
  dcb_ThinkAnimate(a);
  EXPECT_EQ(a->age, 4);
  EXPECT_EQ(a->anim_frame, 1);
}

TEST_F(WorldObjects, TumbleTurnsTheAttitudeInTheObjectsOwnFrame) {
  struct Case {
    _ATTITUDE attitude, rates, expected;
  } cases[] = {
      {{0x200000, 0, 0}, {0x100000, 0, 0}, {0x300000, 0, 0}},
      // A pitch rate on an object facing +x raises its nose without turning it.
      {{FIX_QUARTER_TURN, 0, 0}, {0, 0x100000, 0}, {FIX_QUARTER_TURN, 0x100000, 0}},
      {{0x400000, 0x080000, 0}, {0, 0, 0x100000}, {0x400000, 0x080000, 0x100000}},
  };
  // Angles are compared around the circle. Shifting left and back by 7 extends the sign of the low
  // 25 bits, so 0x1FFFFFF against 0 differs by -1 and not by almost a full turn.
  auto near = [](int32_t a, int32_t b) {
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(a - b) << 7) >> 7;  // within a 25-bit turn
    return d >= -0x400 && d <= 0x400;
  };
  for (const Case& c : cases) {
    _CLIENT_DCB* o = take();
    o->attitude = c.attitude;
    o->rates = c.rates;
    dcb_Tumble(o);
    EXPECT_TRUE(near(o->attitude.yaw, c.expected.yaw)) << std::hex << o->attitude.yaw;
    EXPECT_TRUE(near(o->attitude.pitch, c.expected.pitch)) << std::hex << o->attitude.pitch;
    EXPECT_TRUE(near(o->attitude.roll, c.expected.roll)) << std::hex << o->attitude.roll;
  }
  // Without rates the attitude stays exactly as it was.
  _CLIENT_DCB* still = take();
  // The odd low digits would hardly survive a trip through a rotation matrix, so the exact
  // comparisons below show that zero rates leave the angles untouched.
  still->attitude = {0x123456, 0x0654321, 0x1000001};
  dcb_Tumble(still);
  EXPECT_EQ(still->attitude.yaw, 0x123456);
  EXPECT_EQ(still->attitude.pitch, 0x0654321);
  EXPECT_EQ(still->attitude.roll, 0x1000001);
}

}  // namespace
