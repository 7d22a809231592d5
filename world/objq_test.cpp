// Tests of the object queries: bearings, the registered list, searches, line of sight, labels, target lists and
// waypoints.
#include "world/objq.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"
#include "world/level.h"
#include "world/terrain_blocks.h"

namespace {

constexpr int32_t kFoot = 4096;

class ObjectQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    mark_ = mem_Alloc(0, 4, 0, "test level mark");
    level_ResetGlobals();
    dcb_ClearWorlds();
    objq_Reset();
    std::memset(&objq_TargetList, 0, sizeof objq_TargetList);
    ASSERT_EQ(terrain_AllocBlockTables(), 0);
    terrain_Heights = nullptr;
    session_IsServer = 1;
    ASSERT_TRUE(dcb_CreateServerWorld());
  }
  void TearDown() override {
    terrain_Heights = nullptr;
    dcb_ClearWorlds();
    mem_ReleaseFrom(mark_);
    session_IsServer = 0;
  }
  // A live unit at (x, altitude, z), registered at the end of the server list.
  _CLIENT_DCB* unit(int32_t x, int32_t y, int32_t z, uint8_t side = DCB_ENEMY) {
    _CLIENT_DCB* o = dcb_Long(dcb_TakeServerId(dcb_Pool(&dcb_ServerWorld, DCB_POOL_UNITS)));
    o->position = {x, y, z};
    o->side_flags = side;
    o->kind_flags = 1;
    o->hit_points = 10;
    o->iff_mask = 1;
    o->iff_mask2 = 1;
    o->size_factor = 0x10000;
    objq_ListAppend(o);
    return o;
  }
  void* mark_ = nullptr;
};

TEST_F(ObjectQueries, BearingsAndElevations) {
  _FIX_VECTOR origin{0, 0, 0}, east{0x100000, 0, 0}, north{0, 0, 0x100000}, up{0x100000, 0x100000, 0};
  EXPECT_EQ(objq_Bearing(&east, &origin), FIX_QUARTER_TURN);
  EXPECT_EQ(objq_Bearing(&north, &origin), 0);
  // Across the world's wrap the short way round is taken: just west of 0 is three quarters.
  _FIX_VECTOR west_of_zero{-0x100000, 0, 0};
  EXPECT_EQ(objq_Bearing(&west_of_zero, &origin), 3 * FIX_QUARTER_TURN);
  // Halved coordinates see the same point the long way round: due east.
  EXPECT_EQ(objq_BearingHalf(&west_of_zero, &origin), FIX_QUARTER_TURN);
  EXPECT_NEAR(objq_ElevationReverse(&up, &origin), 0x400000, 0x400);  // 45 degrees up
  EXPECT_NEAR(objq_Elevation(&up, &origin) & FIX_ANGLE_MASK, (0x400000 + 0x1000000) & FIX_ANGLE_MASK, 0x400);
}

TEST_F(ObjectQueries, TheRegisteredList) {
  _CLIENT_DCB* a = unit(0, 0, 0);
  _CLIENT_DCB* b = unit(0, 0, 0);
  _CLIENT_DCB* c = unit(0, 0, 0);
  EXPECT_EQ(objq_CountList(a), 3);
  EXPECT_EQ(objq_ListTail(a), c);
  objq_ListUnlink(b);
  EXPECT_EQ(a->registered_next, c);
  EXPECT_EQ(c->registered_prev, a);
  objq_ListUnlink(b);  // the second unlink changes nothing
  EXPECT_EQ(objq_CountList(a), 2);
  EXPECT_EQ(a->registered_next, c);
  objq_ListUnlink(a);
  EXPECT_EQ(dcb_ServerWorld.registered_head, c);
  EXPECT_EQ(c->registered_prev, nullptr);
  objq_ListPushFront(b);
  EXPECT_EQ(dcb_ServerWorld.registered_head, b);
  EXPECT_EQ(objq_CountList(c), 2);
  // A NOAI object is never unlinked.
  b->side_flags |= DCB_NOAI;
  objq_ListUnlink(b);
  EXPECT_EQ(objq_CountList(c), 2);
}

TEST_F(ObjectQueries, FilterAndNearestSearches) {
  _CLIENT_DCB* me = unit(0, 0, 0, DCB_FRIENDLY);
  _CLIENT_DCB* same = unit(0, 0, 0);  // at distance 0
  _CLIENT_DCB* tie1 = unit(100 * kFoot, 0, 0);
  _CLIENT_DCB* tie2 = unit(0, 0, 100 * kFoot);
  _CLIENT_DCB* hidden = unit(10 * kFoot, 0, 0);
  hidden->type_mask = 4;
  _CLIENT_DCB* foreign = unit(20 * kFoot, 0, 0);
  foreign->iff_mask = 2;
  _CLIENT_DCB* dead = unit(30 * kFoot, 0, 0);
  dead->hit_points = 0;

  EXPECT_FALSE(objq_PassesFilter(me, me, 0xFF, 0xFF));
  EXPECT_FALSE(objq_PassesFilter(same, me, DCB_FRIENDLY, 0xFF));
  EXPECT_FALSE(objq_PassesFilter(same, me, 0xFF, 2));
  EXPECT_FALSE(objq_PassesFilter(hidden, me, 0xFF, 0xFF));
  EXPECT_FALSE(objq_PassesFilter(foreign, me, 0xFF, 0xFF));
  EXPECT_FALSE(objq_PassesFilter(dead, me, 0xFF, 0xFF));

  _OBJQ_RESULT r = objq_NearestFiltered(me, DCB_ENEMY, 1, 0x7FFFFFFF);
  EXPECT_EQ(r.object, same);
  EXPECT_EQ(r.distance, 1u);  // the fast length is never 0
  // The lower bound is exclusive, and of two at the same distance the one nearer the head wins.
  r = objq_NearestInBand(me, DCB_ENEMY, 1, 0x7FFFFFFF, 1);
  EXPECT_EQ(r.object, tie1);
  EXPECT_EQ(objq_NearestInBand(me, DCB_ENEMY, 1, 0x7FFFFFFF, r.distance).object, nullptr);
  (void)tie2;
  // Nothing within range: the range comes back.
  r = objq_NearestFiltered(me, DCB_ENEMY, 1, 0);
  EXPECT_EQ(r.object, nullptr);
  EXPECT_EQ(r.distance, 0u);

  // A player searcher sees past IFF and the type byte.
  me->side_flags = DCB_PLAYER;
  r = objq_NearestInBand(me, DCB_ENEMY, 1, 0x7FFFFFFF, 1);
  EXPECT_EQ(r.object, hidden);
  EXPECT_EQ(objq_NearestInBand(me, DCB_ENEMY, 1, 0x7FFFFFFF, r.distance).object, foreign);
}

TEST_F(ObjectQueries, FindByIdAndAttackers) {
  _CLIENT_DCB* a = unit(0, 0, 0);
  a->id = 12;
  a->hit_points = 0;
  EXPECT_EQ(objq_FindById(12), a);  // dead server objects are found
  DCB* s = dcb_SpawnStatic(0, 0, nullptr, 0, 0, 0, -1, 0);
  s->id = 13;
  EXPECT_EQ(objq_FindById(13), s);
  s->hit_points = 0;
  EXPECT_EQ(objq_FindById(13), nullptr);
  EXPECT_EQ(objq_FindById(99), nullptr);

  _CLIENT_DCB* far = unit(500 * kFoot, 0, 0);
  _CLIENT_DCB* near = unit(50 * kFoot, 0, 0);
  far->target = a;
  near->target = a;
  EXPECT_EQ(objq_NearestAttacker(a).object, near);
  objq_ClearTargetRefs(a);
  EXPECT_EQ(far->target, nullptr);
  EXPECT_EQ(objq_NearestAttacker(a).object, nullptr);
}

// A ridge of height byte 100 (6,400 ft) along the cells of row 10.
std::vector<uint8_t> ridge_map() {
  std::vector<uint8_t> map(512 * 512, 0);
  for (int32_t c = 0; c < 512; ++c) map[10 * 512 + c] = 100;
  return map;
}

TEST_F(ObjectQueries, LineOfSightOverARidge) {
  std::vector<uint8_t> map = ridge_map();
  terrain_Heights = map.data();
  constexpr int32_t kCell = 0x800000;
  _CLIENT_DCB* a = unit(0, 1000 * kFoot, 5 * kCell);
  _CLIENT_DCB* b = unit(0, 1000 * kFoot, 15 * kCell);
  EXPECT_TRUE(objq_LineOfSightObjects(a, b));
  EXPECT_TRUE(objq_LineOfSightObjects(b, a));
  a->position.y = b->position.y = 7000 * kFoot;
  EXPECT_FALSE(objq_LineOfSightObjects(a, b));
  // Long lines: the step's intermediate (difference << 16) needs 64 bits, and the far end
  // may lie across the world's wrap.
  a->position = {static_cast<int32_t>(0xF0000000u), 1000 * kFoot, 5 * kCell};
  b->position = {0x50000000, 1000 * kFoot, 15 * kCell};
  EXPECT_TRUE(objq_LineOfSightObjects(a, b));
  b->position = {0x50000000, 1000 * kFoot, 6 * kCell};
  EXPECT_FALSE(objq_LineOfSightObjects(a, b));
  // Under 1,024 ft a line is always clear, even underground.
  a->position = {0, -10, 10 * kCell};
  b->position = {1000 * kFoot, -10, 10 * kCell};
  EXPECT_FALSE(objq_LineOfSightObjects(a, b));
}

TEST_F(ObjectQueries, TargetListAndCycling) {
  constexpr int32_t kUp = 100 * kFoot;            // above the flat ground, so that every line is clear
  _CLIENT_DCB* me = unit(0, kUp, 0, DCB_PLAYER);  // yaw 0 faces +z
  _CLIENT_DCB* t1 = unit(0, kUp, 1000 * kFoot);
  _CLIENT_DCB* twin = unit(0, kUp, 1000 * kFoot);  // the same distance as t1
  _CLIENT_DCB* t2 = unit(0, kUp, 2000 * kFoot);
  _CLIENT_DCB* behind = unit(0, kUp, -500 * kFoot);
  _CLIENT_DCB* t3 = unit(100 * kFoot, kUp, 3000 * kFoot);
  (void)twin;
  (void)behind;
  objq_BuildTargetList(me, DCB_ENEMY, 1);
  ASSERT_EQ(objq_TargetList.count, 3);
  EXPECT_EQ(objq_TargetList.entries[0], t1);
  EXPECT_EQ(objq_TargetList.entries[1], t2);
  EXPECT_EQ(objq_TargetList.entries[2], t3);
  EXPECT_EQ(me->target, t1);

  int32_t count = 0;
  EXPECT_EQ(objq_TargetListFind(t2, &count), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(objq_TargetListFind(behind, nullptr), -1);
  me->target = behind;  // not in the list
  objq_NextTarget(me);
  EXPECT_EQ(me->target, t1);
  objq_PrevTarget(me);
  EXPECT_EQ(me->target, t3);
  objq_NextTarget(me);
  EXPECT_EQ(me->target, t1);
  objq_TargetListRemove(t1);
  EXPECT_EQ(objq_TargetList.count, 2);
  EXPECT_EQ(objq_TargetList.entries[0], t2);
  EXPECT_EQ(objq_TargetListFind(t1, nullptr), -1);

  // Cone cycling skips the object behind and comes round to the start.
  me->target = t2;
  EXPECT_EQ(objq_NextInCone(me, DCB_ENEMY, 1), t3);
  me->target = t3;
  EXPECT_EQ(objq_NextInCone(me, DCB_ENEMY, 1), t1);
  me->target = t1;
  EXPECT_EQ(objq_PrevInCone(me, DCB_ENEMY, 1), t3);
  me->target = nullptr;
  EXPECT_EQ(objq_NextInCone(me, DCB_ENEMY, 1), t1);
  EXPECT_EQ(objq_NextInCone(me, DCB_FRIENDLY, 1), nullptr);
  // The boresight takes the best-aligned object.
  EXPECT_EQ(objq_NearestInBoresight(me, 77).object, t1);
  EXPECT_EQ(objq_NearestInBoresight(me, 77).distance, 77u);

  std::memset(&objq_TargetList, 0, sizeof objq_TargetList);
  objq_NextTarget(me);
  EXPECT_EQ(me->target, nullptr);
}

TEST_F(ObjectQueries, WaypointCursorWraps) {
  uint8_t waypoints[5 * 24] = {};
  _CLIENT_DCB* o = unit(0, 0, 0);
  o->waypoints = {waypoints, waypoints, 5, 0, 0};
  objq_PrevWaypoint(o);
  EXPECT_EQ(o->waypoints.index, 4);
  EXPECT_EQ(o->waypoints.current, waypoints + 96);
  objq_NextWaypoint(o);
  EXPECT_EQ(o->waypoints.index, 0);
  objq_LastButOneWaypoint(o);
  EXPECT_EQ(o->waypoints.index, 3);
  o->waypoints.count = 1;
  objq_LastButOneWaypoint(o);
  EXPECT_EQ(o->waypoints.index, 0);
}

TEST_F(ObjectQueries, LabelsStayInsideTheBuffer) {
  _PAK_HEADER model{};
  std::strcpy(model.name, "Tank");
  _CLIENT_DCB* o = unit(0, 0, 0);
  char text[64];
  sim_FormatObjectLabel(text, sizeof text, o);
  EXPECT_STREQ(text, "NOPAK");
  o->model = &model;
  o->label_number = 3;
  sim_FormatObjectLabel(text, sizeof text, o);
  EXPECT_STREQ(text, "Tank ??? 3");  // no game text table
  char small[6];
  std::memset(small, 'x', sizeof small);
  sim_FormatObjectLabel(small, 5, o);
  EXPECT_STREQ(small, "Tank");
  EXPECT_EQ(small[5], 'x');
  o->side_flags = DCB_PLAYER;
  o->start_slot = 2;
  std::strcpy(net_PlayerNames[2].name, "Ace");
  sim_FormatObjectLabel(text, sizeof text, o);
  EXPECT_STREQ(text, "Tank Ace");
  sim_FormatObjectLabel(text, sizeof text, nullptr);
  EXPECT_STREQ(text, "");

  objq_ObjectIdTable[9] = {0, 0, 4, 2, &model};
  objq_SlotLabel(text, sizeof text, 9);
  EXPECT_STREQ(text, "Tank ");      // a player: no label text
  objq_ObjectIdTable[9].flags = 4;  // bit 2 alone does not mark a player
  objq_SlotLabel(text, sizeof text, 9);
  EXPECT_STREQ(text, "Tank ??? 4");
  for (int32_t id : {-1, OBJQ_IDS, 0xFFFF}) {
    objq_SlotLabel(text, sizeof text, id);
    EXPECT_STREQ(text, "") << id;
  }
}

TEST(PairLists, RemoveKeyAndSelection) {
  _PAIR items[4];
  _PAIR_LIST list{items, 4, 0, -1};
  for (int32_t k : {1, 2, 1, 3, 1}) sim_PairListAdd(&list, k, k * 10);
  EXPECT_EQ(list.count, 4);  // the fifth does not fit
  list.selected = 0;
  sim_PairListRemoveKey(&list, 1);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(items[0].key, 2);
  EXPECT_EQ(items[1].key, 3);
  EXPECT_EQ(list.selected, -1);
  // A selection at another index keeps its value.
  sim_PairListAdd(&list, 4, 40);
  list.selected = 2;
  sim_PairListRemoveKey(&list, 2);
  EXPECT_EQ(list.selected, 2);
  EXPECT_EQ(sim_PairListRemoveAt(&list, 7), 2);
  EXPECT_EQ(sim_PairListRemoveAt(&list, 0), 1);
  EXPECT_EQ(items[0].key, 4);
}

}  // namespace
