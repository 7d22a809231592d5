// The renderer plug-in's texture memory manager over a heap of its own, with fake owners: where
// each of the four stages places a block, whom it evicts, and that an owner's pointer to another
// block is never cleared.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "plugins/glide/hwg_internal.h"

namespace {

// A heap filled in order with blocks of the sizes given, each held by an owner of its own and
// stamped as given; one block may be released again to leave a gap.
struct FakeHeap {
  std::unique_ptr<HwgHeap> heap = std::make_unique<HwgHeap>();
  std::vector<_HW3D_TEXTURE> owners = std::vector<_HW3D_TEXTURE>(16);
  std::vector<HwgBlock*> blocks;

  FakeHeap(uint32_t highest, std::vector<uint32_t> sizes, std::vector<uint32_t> stamps, int32_t released) {
    hwg_HeapReset(heap.get(), 0, 0, highest);
    for (size_t i = 0; i < sizes.size(); ++i) {
      HwgBlock* b = hwg_HeapAllocate(heap.get(), sizes[i]);
      EXPECT_NE(b, nullptr) << "block " << i;
      if (!b) return;
      b->owner = &owners[i];
      b->stamp = i < stamps.size() ? stamps[i] : 0;
      owners[i].cache = b;
      blocks.push_back(b);
    }
    if (released >= 0) {
      hwg_HeapRelease(heap.get(), blocks[released]);
      owners[released].cache = nullptr;
    }
  }
  // The owners still resident, one bit each.
  uint32_t resident() const {
    uint32_t bits = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
      if (owners[i].cache) bits |= 1u << i;
    return bits;
  }
};

// The stage that satisfied the last request (5: none did).
int32_t stage_of(const int32_t* before) {
  const int32_t* now = hwg.frame.current;
  return 1 + (now[HWG_REACHED_STAGE2] - before[HWG_REACHED_STAGE2]) +
         (now[HWG_REACHED_STAGE3] - before[HWG_REACHED_STAGE3]) +
         (now[HWG_REACHED_STAGE4] - before[HWG_REACHED_STAGE4]) +
         (now[HWG_ALLOC_FAILED_ALL] - before[HWG_ALLOC_FAILED_ALL]);
}

}  // namespace

TEST(TextureHeap, EachStagePlacesTheBlockAndEvictsWhatItMust) {
  constexpr uint32_t kOld = 0x40000000;
  struct Case {
    const char* what;
    uint32_t highest;
    std::vector<uint32_t> sizes, stamps;
    int32_t released;
    uint32_t request;
    int32_t stage;
    uint32_t start;
    uint32_t resident;  // the owners resident afterwards
  } cases[] = {
      {"an empty heap: the lowest address", 0x400000, {}, {}, -1, 0x20000, 1, 0, 0},
      {"after the last block", 0x400000, {0x8000}, {}, -1, 0x20000, 1, 0x8000, 1},
      {"a block that would end within 8 bytes of a page end moves to the next page",
       0x400000,
       {0x1F0000},
       {},
       -1,
       0x10000,
       1,
       0x200000,
       1},
      {"the last block too high: before the first one", 0x200000, {0x20000, 0x1D0000}, {}, 0, 0x20000, 1, 0, 2},
      {"a gap whose start would cross a page: against the following block",
       0x400000,
       {0x1F8000, 0x20000, 0x1D0000},
       {},
       1,
       0x10000,
       2,
       0x210000,
       5},
      {"no gap: the oldest block large enough, in place",
       0x48000,
       {0x20000, 0x8000, 0x18000},
       {7, 1, 5},
       -1,
       0x10000,
       3,
       0x28000,
       3},
      {"only small blocks: the oldest grown over its older neighbours",
       0x41000,
       std::vector<uint32_t>(8, 0x8000),
       {9, 3, 2, 8, 7, 6, 5, 4},
       -1,
       0x14000,
       4,
       0x8000,
       0xF1},
      {"blocks never to be chosen: no room", 0x41000, std::vector<uint32_t>(8, 0x8000), std::vector<uint32_t>(8, kOld),
       -1, 0x14000, 5, 0, 0xFF},
  };
  for (const Case& c : cases) {
    FakeHeap h(c.highest, c.sizes, c.stamps, c.released);
    int32_t before[HWG_COUNTERS];
    std::copy(std::begin(hwg.frame.current), std::end(hwg.frame.current), before);
    HwgBlock* b = hwg_HeapAllocate(h.heap.get(), c.request);
    EXPECT_EQ(stage_of(before), c.stage) << c.what;
    EXPECT_EQ(h.resident(), c.resident) << c.what;
    if (c.stage == 5) {
      EXPECT_EQ(b, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(b, nullptr) << c.what;
    EXPECT_EQ(b->start, c.start) << c.what;
    EXPECT_EQ(b->owner, nullptr) << c.what;
    EXPECT_FALSE(hwg_CrossesPage(b->start, c.request)) << c.what;
    // The used list stays in address order and its blocks apart.
    for (const HwgBlock* u = h.heap->used.first; u && u->next; u = u->next)
      EXPECT_LE(u->start + u->size, u->next->start) << c.what;
    EXPECT_EQ(h.heap->used.count + h.heap->free.count, HWG_HEAP_NODES) << c.what;
  }
}

TEST(TextureHeap, AnEvictedBlockClearsOnlyAnOwnerThatStillNamesIt) {
  // The owner of block 1 has moved on to block 0 (as after a failed growth the old block still
  // named it): choosing block 1 again leaves the owner's pointer alone.
  FakeHeap h(0x48000, {0x20000, 0x20000}, {9, 1}, -1);
  h.owners[1].cache = h.blocks[0];
  h.blocks[0]->owner = &h.owners[1];
  HwgBlock* b = hwg_HeapAllocate(h.heap.get(), 0x10000);
  ASSERT_EQ(b, h.blocks[1]);
  EXPECT_EQ(h.owners[1].cache, h.blocks[0]);
  EXPECT_EQ(b->owner, nullptr);
  // Growth that fails leaves the grown block in the used list, holding nothing.
  FakeHeap g(0x41000, {0x10000, 0x10000, 0x10000, 0x10000}, {5, 1, 9, 3}, -1);
  EXPECT_EQ(hwg_HeapAllocate(g.heap.get(), 0x50000), nullptr);
  EXPECT_EQ(g.resident(), 0u);
  ASSERT_EQ(g.heap->used.count, 1);
  EXPECT_EQ(g.heap->used.first->start, 0u);
  EXPECT_EQ(g.heap->used.first->size, 0x41000u);
  EXPECT_EQ(g.heap->used.first->owner, nullptr);
}

TEST(TextureHeap, UsageReleaseAndEvictAll) {
  FakeHeap h(0x400000, {0x20000, 0x10000, 0x8000}, {}, 1);
  uint32_t used = 0, free = 0;
  hwg_HeapUsage(h.heap.get(), &used, &free);
  EXPECT_EQ(used, 0x28000u);
  EXPECT_EQ(free, 0x400000u - 0x28000u);
  EXPECT_EQ(h.heap->used.count, 2);
  EXPECT_EQ(h.heap->free.count, HWG_HEAP_NODES - 2);
  hwg_HeapEvictAll(h.heap.get());
  EXPECT_EQ(h.resident(), 0u);
  EXPECT_EQ(h.heap->used.count, 0);
  EXPECT_EQ(h.heap->free.count, HWG_HEAP_NODES);
}
