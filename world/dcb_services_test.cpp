// The object services the session uses: give-back, list push, speed, kind lists, wrecks, terrain tables.
#include <gtest/gtest.h>

#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"
#include "world/dcb.h"
#include "world/level.h"
#include "world/terrain_blocks.h"

namespace {

// Checks the object services against real pools, worlds and terrain tables, rebuilt for each test.
// SetUp starts as a server with a local client, so objects come from the server world's common
// pool unless a test changes the session flags. TearDown empties the worlds and terrain before it
// releases the memory behind them, then clears the flags so the next test starts fresh.
class ObjectServices : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    mark_ = mem_Alloc(0, 4, 0, "test services mark");
    level_ResetGlobals();
    dcb_ClearWorlds();
    ASSERT_EQ(terrain_AllocBlockTables(), 0);
    session_IsServer = 1;
    session_IsLocal = 1;
    ASSERT_TRUE(dcb_CreateServerWorld());
  }
  void TearDown() override {
    dcb_ClearWorlds();
    terrain_Reset();
    mem_ReleaseFrom(mark_);
    session_IsServer = session_IsLocal = 0;
  }
  _DCB_POOL* common() { return dcb_Pool(&dcb_ServerWorld, DCB_POOL_COMMON); }
  void* mark_ = nullptr;
};

TEST_F(ObjectServices, AGivenBackObjectIsTheNextTaken) {
  DCB* a = dcb_TakeServerId(common());
  int32_t free_before = dcb_CountFree(common());
  dcb_GiveBack(common(), a);
  EXPECT_EQ(dcb_CountFree(common()), free_before + 1);
  // The object just returned comes back first, so the pool hands out its latest return; the free
  // count is then back at free_before.
  EXPECT_EQ(dcb_TakeServerId(common()), a);
  // An object of another pool is not taken in.
  dcb_GiveBack(dcb_Pool(&dcb_ServerWorld, DCB_POOL_STATIC), a);
  EXPECT_EQ(dcb_CountFree(common()), free_before);
}

TEST_F(ObjectServices, ListPushLinksAtTheHeadBothWays) {
  _CLIENT_DCB* a = dcb_Long(dcb_TakeServerId(common()));
  _CLIENT_DCB* b = dcb_Long(dcb_TakeServerId(common()));
  _CLIENT_DCB* list = nullptr;
  dcb_ListPush(&list, a);
  dcb_ListPush(&list, b);
  EXPECT_EQ(list, b);
  EXPECT_EQ(b->active_next, a);
  EXPECT_EQ(a->active_prev, b);
  EXPECT_EQ(b->active_prev, nullptr);
  EXPECT_EQ(dcb_CountList(list), 2);
}

TEST_F(ObjectServices, SpeedIsTheDisplacementsLength) {
  _CLIENT_DCB* o = dcb_Long(dcb_TakeServerId(common()));
  // A 3-4-5 triangle: the root of 9,000,000 + 16,000,000 is exactly 5000.
  o->displacement = {3000, -4000, 0};
  dcb_SpeedFromDisplacement(o);
  EXPECT_EQ(o->speed, 5000);
  // The true length is about 3.7 billion, beyond int32_t, so the speed has to stop at INT32_MAX
  // instead of wrapping.
  o->displacement = {INT32_MIN, INT32_MIN, INT32_MIN};
  dcb_SpeedFromDisplacement(o);
  EXPECT_EQ(o->speed, INT32_MAX);
}

TEST_F(ObjectServices, NetworkStaticsJoinTheKindListsAndWrecksSwapTheirModel) {
  static _PAK_HEADER model{}, husk{};
  model.size = 1;
  Level.effect_models[dcb_WreckFor(1)] = {&husk, 33};
  // Has to come before the spawn, which picks the client or server world by session_IsServer.
  session_IsServer = session_IsLocal = 0;  // a pure client keeps its own statics
  ASSERT_TRUE(dcb_CreateClientWorld());
  DCB* s = dcb_SpawnStaticNet(0x100000, 0x200000, &model, 0, DCB_ENEMY, 0, 16, 5);
  ASSERT_NE(s, nullptr);
  // The spawn already tried the kind lists, but the object had no list bits yet.
  EXPECT_EQ(Level.sam_list.count, 0);
  s->list_bits = DCB_LIST_SAM | DCB_LIST_BOMB_TARGET;
  // The bomb target list needs this count nonzero as well as the list bit and the enemy side given
  // at the spawn.
  Level.bomb_targets = 1;
  dcb_AddToTypeLists(s);
  EXPECT_EQ(Level.sam_list.count, 1);
  EXPECT_EQ(Level.bomb_target_list.count, 1);
  dcb_ShowWreck(s);
  EXPECT_EQ(s->model, &husk);
  EXPECT_EQ(s->model_slot, 33);
  s->model = nullptr;
  dcb_ShowWreck(s);  // without a model nothing changes
  EXPECT_EQ(s->model, nullptr);
}

TEST_F(ObjectServices, ClearingTheTerrainTablesEmptiesEveryBlock) {
  DCB* s = dcb_SpawnStatic(0x3000000, 0x5000000, nullptr, 0, 0, 0, 0, 0);
  ASSERT_NE(s, nullptr);
  // Column 0x3000000 >> 25 = 1 and row 0x5000000 >> 25 = 2 give block 1 + 2 * 128 = 257.
  int32_t block = dcb_GridIndex(&s->position);
  ASSERT_EQ(terrain_BlockObjects[block], s);
  dcb_InsertIntoFrameGrid(s);
  level_ClearTerrainTables();
  EXPECT_EQ(terrain_BlockObjects[block], nullptr);
  EXPECT_EQ(terrain_FrameObjectsAt(block), nullptr);
}

}  // namespace
