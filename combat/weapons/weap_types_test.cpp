// Tests of the weapon table: categories, the launching type, and the flight models a level loads for it.
#include "combat/weapons/weap_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "flight/model/level_load.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"
#include "tools/pak_writer.h"
#include "world/pak.h"

namespace {

// Checks the weapon table in two stages: first the categories, lookups and numbers that are there
// from program start, then the models that a level load adds. The first test needs no set-up
// because it reads only the built table. The second prepares memory, a folder and a level, writes
// a small cube for every model file the table names, runs the loader and compares each record with
// the level's slots.
TEST(WeaponTable, CategoriesAndLookups) {
  struct Case {
    int32_t index, category;
  } cases[] = {{1, WEAP_CAT_SHORT_AIR},    {2, WEAP_CAT_LONG_AIR}, {19, WEAP_CAT_LONG_AIR}, {15, WEAP_CAT_SHORT_GROUND},
               {17, WEAP_CAT_LONG_GROUND}, {0, WEAP_CAT_GUN},      {4, WEAP_CAT_GUN},       {5, WEAP_CAT_GUN},
               {28, WEAP_CAT_GUN},         {9, WEAP_CAT_OTHER},    {-1, WEAP_CAT_OTHER},    {39, WEAP_CAT_OTHER}};
  for (const Case& c : cases) EXPECT_EQ(weap_Category(c.index), c.category) << c.index;
  for (int32_t i : {3, 8, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38}) EXPECT_EQ(weap_Category(i), WEAP_CAT_BOMB) << i;
  for (int32_t i = 10; i <= 14; ++i) EXPECT_EQ(weap_Category(i), WEAP_CAT_FUEL_POD) << i;

  weap_SelectTypeByIndex(0);
  ASSERT_NE(weap_Launching, nullptr);
  EXPECT_STREQ(weap_Launching->name, "M61A1 20mm Cannon");
  // 39 is the closing record's place in the table and -1 the value for no weapon; both must be
  // refused.
  for (int32_t bad : {39, -1}) {
    // Selects a real type first, so the null expected below can only come from the bad index.
    weap_SelectTypeByIndex(0);
    weap_SelectTypeByIndex(bad);
    EXPECT_EQ(weap_Launching, nullptr) << bad;
    EXPECT_EQ(weap_TypeFlags(bad), 0u);
    EXPECT_EQ(weap_HitCount(bad), 0);
  }
  // Every row knows its own index and the numbers the other modules read from it.
  for (int32_t i = 0; i < WEAP_TYPES; ++i) {
    EXPECT_EQ(weap_Type(i)->index, i);
    EXPECT_EQ(weap_Type(i)->launch_sound, 33 + i);
  }
  // Single values taken from different rows and arrays; a row lost or shifted in one of the
  // parallel arrays would show up here.
  EXPECT_EQ(weap_Type(28)->default_count, 150);
  EXPECT_EQ(weap_Type(28)->refire_interval, 8);
  EXPECT_FLOAT_EQ(weap_Type(11)->fuel, 768.0f);
  EXPECT_EQ(weap_Type(7)->separation_time, 20);
  EXPECT_EQ(weap_HitCount(29), 10);
  EXPECT_EQ(weap_Type(0)->sound_gap, 20);
  EXPECT_EQ(weap_Type(28)->sound_gap, 40);
  EXPECT_EQ(weap_Type(9)->flight_model, nullptr);
}

void write_cube(const std::string& name) {
  PAKW_MESH mesh;
  PAKW_MATERIAL m;
  m.colour = 0x808080;
  mesh.materials.push_back(m);
  pakw_AddBox(&mesh, {-8192, -8192, -8192}, {8192, 8192, 8192}, 0);
  testkit_WriteFile(name, pakw_Build(pakw_SingleMesh(name, mesh)));
}

TEST(WeaponTable, ALevelLoadsEveryFlightModelIntoItsOwnSlot) {
  testkit_InitPools();
  TestFolder folder;
  file_ResetState();
  level_ResetGlobals();
  void* mark = mem_Alloc(0, 4, 0, "weapon table mark");
  std::set<std::string> files;
  for (int32_t i = 0; i < WEAP_TYPES; ++i)
    if (weap_Type(i)->flight_model) files.insert(weap_Type(i)->flight_model);
  for (const std::string& f : files) write_cube(f);
  // Starts above 0 so that a slot taken from the counter differs from the 0 of a cleared record.
  Level.slot_counter = 5;
  weap_LoadTypeModels();
  // The walk stops at the record with no name: 38 rows with a flight model, one slot each.
  EXPECT_EQ(Level.slot_counter, 5 + 38);
  int32_t next = 5;
  for (int32_t i = 0; i < WEAP_TYPES; ++i) {
    const _WEAPON_TYPE* t = weap_Type(i);
    // Row 9 has no flight model and takes no slot, so row 8 gets slot 13 and row 10 gets slot 14.
    if (i == 9) {
      EXPECT_EQ(t->model, nullptr);
      EXPECT_EQ(t->model_slot, 0);
      continue;
    }
    ASSERT_NE(t->model, nullptr) << i;
    EXPECT_EQ(t->model_slot, next++) << i;
    EXPECT_EQ(Level.model_slots[t->model_slot], t->model);
  }
  // The cannons and the AI rows share the player rows' models of the same file.
  for (int32_t i : {4, 5, 28}) EXPECT_EQ(weap_Type(i)->model, weap_Type(0)->model) << i;
  EXPECT_EQ(weap_Type(6)->model, weap_Type(1)->model);
  EXPECT_EQ(weap_Type(7)->model, weap_Type(2)->model);
  EXPECT_EQ(weap_Type(8)->model, weap_Type(3)->model);
  EXPECT_EQ(weap_Type(33)->model, weap_Type(3)->model);
  EXPECT_NE(weap_Type(1)->model, weap_Type(2)->model);
  // Flushed before the memory is released, so that the cache does not outlive the paks loaded
  // after the mark.
  pak_FlushCache();
  mem_ReleaseFrom(mark);
}

}  // namespace
