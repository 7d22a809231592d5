// Draw-order lists: gaps, order of equal keys, the small cases and the capacity limit.
#include "graphics/dlist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// A plain insertion pass at each given gap, the order that the lists must reproduce exactly.
void referenceSort(std::vector<_DRAW_LIST_ENTRY>& e, const std::vector<int32_t>& gaps, bool descending) {
  const int32_t n = static_cast<int32_t>(e.size());
  for (int32_t h : gaps)
    for (int32_t i = h; i < n; ++i) {
      // The entry is copied first, because the moves below overwrite its slot.
      _DRAW_LIST_ENTRY t = e[i];
      int32_t j = i;
      // The comparison is strict, so an entry stops behind one with an equal key. Using >= or <=
      // would change the order of ties. The test of j comes first and keeps the index from going
      // below 0.
      while (j >= h && (descending ? e[j - h].key < t.key : e[j - h].key > t.key)) {
        e[j] = e[j - h];
        j -= h;
      }
      e[j] = t;
    }
}

// Stores each key with its position counted from 1 as the pointer, so a sorted list shows where
// every entry came from. These pointers are labels and must not be followed. A failed ASSERT here
// leaves only this helper, not the calling test.
void fill(_DRAW_LIST* list, const std::vector<int32_t>& keys) {
  dlist_Reset(list);
  for (size_t i = 0; i < keys.size(); ++i)
    ASSERT_TRUE(dlist_Append(list, reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1)), keys[i]));
}

std::vector<uintptr_t> order(const _DRAW_LIST& list) {
  std::vector<uintptr_t> out;
  for (int32_t i = 0; i < list.count; ++i) out.push_back(reinterpret_cast<uintptr_t>(list.entries[i].pointer));
  return out;
}

TEST(DrawList, GapsForAFullList) {
  int32_t gaps[16];
  for (bool fast : {true, false}) {
    const int32_t n = dlist_Gaps(2048, fast, gaps);
    // For 2048 the gaps climb to 3280, the first not below the count, and 3280 / 3 gives 1093. The
    // multiply and shift gives the same: 3280 * 0x5555 >> 16 is 1093.
    EXPECT_EQ(std::vector<int32_t>(gaps, gaps + n), (std::vector<int32_t>{1093, 364, 121, 40, 13, 4, 1}));
  }
  EXPECT_EQ(dlist_Gaps(0, true, gaps), 0);
  EXPECT_EQ(dlist_Gaps(1, false, gaps), 0);
  // Two entries climb to gap 4, and 4 / 3 leaves the single gap 1.
  ASSERT_EQ(dlist_Gaps(2, false, gaps), 1);
  EXPECT_EQ(gaps[0], 1);
}

// Many equal keys: the resulting order of pointers shows every gap of the passes.
TEST(DrawList, EqualKeysFollowTheGapSequence) {
  // The fixed seed gives the same keys on every run.
  std::mt19937 rng(7);
  std::vector<int32_t> keys(2048);
  // Only nine values, -4 to 4, are spread over 2048 entries, so ties are everywhere and negative
  // keys are covered too.
  for (int32_t& k : keys) k = static_cast<int32_t>(rng() % 9) - 4;
  const std::vector<int32_t> gaps{1093, 364, 121, 40, 13, 4, 1};

  struct Case {
    _DRAW_LIST* list;
    void (*sort)();
    bool descending;
  } cases[] = {{&dlist_TerrainItems, dlist_SortObjectList, true},
               {&dlist_Polygons, dlist_SortFaceList, true},
               {&dlist_General, dlist_SortDescending, true},
               {&dlist_General, dlist_SortAscending, false}};
  for (const Case& c : cases) {
    fill(c.list, keys);
    // The copy is taken before the sort, so both sorts start from the same order.
    std::vector<_DRAW_LIST_ENTRY> expected(c.list->entries, c.list->entries + 2048);
    referenceSort(expected, gaps, c.descending);
    c.sort();
    for (int32_t i = 0; i < 2048; ++i) {
      ASSERT_EQ(c.list->entries[i].pointer, expected[i].pointer) << "entry " << i;
      ASSERT_EQ(c.list->entries[i].key, expected[i].key);
    }
    // This checks the order itself, without relying on the reference sort.
    for (int32_t i = 1; i < 2048; ++i)
      ASSERT_TRUE(c.descending ? c.list->entries[i - 1].key >= c.list->entries[i].key
                               : c.list->entries[i - 1].key <= c.list->entries[i].key);
  }
}

TEST(DrawList, SmallCounts) {
  fill(&dlist_General, {5, 9});
  dlist_SortDescending();
  EXPECT_EQ(order(dlist_General), (std::vector<uintptr_t>{2, 1}));
  // The list is not filled again, so this sort starts from the descending result and must reverse
  // it.
  dlist_SortAscending();
  EXPECT_EQ(order(dlist_General), (std::vector<uintptr_t>{1, 2}));

  fill(&dlist_Polygons, {3});
  dlist_Polygons.entries[1] = {nullptr, 99};  // beyond the count: never touched
  dlist_SortFaceList();
  EXPECT_EQ(order(dlist_Polygons), (std::vector<uintptr_t>{1}));
  EXPECT_EQ(dlist_Polygons.entries[1].key, 99);

  dlist_Reset(&dlist_TerrainItems);
  dlist_SortObjectList();
  EXPECT_EQ(dlist_TerrainItems.count, 0);
}

TEST(DrawList, AppendStopsAtCapacity) {
  dlist_Reset(&dlist_General);
  for (int32_t i = 0; i < DLIST_CAPACITY; ++i) ASSERT_TRUE(dlist_Append(&dlist_General, nullptr, i));
  // The refused entry must not replace the last one, whose key is checked below.
  EXPECT_FALSE(dlist_Append(&dlist_General, nullptr, -1));
  EXPECT_EQ(dlist_General.count, DLIST_CAPACITY);
  EXPECT_EQ(dlist_General.entries[DLIST_CAPACITY - 1].key, DLIST_CAPACITY - 1);
  dlist_SortDescending();
  EXPECT_EQ(dlist_General.entries[0].key, DLIST_CAPACITY - 1);
}

}  // namespace
