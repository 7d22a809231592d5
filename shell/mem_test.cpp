// Memory pools: first-fit placement, ids, marks and releases, reallocation, callbacks and dumps.
#include "shell/mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/plat_memcheck.h"
#include "platform/plat_msgbox.h"
#include "shell/app_state.h"

namespace {

// Exercises the pools through their public calls and checks the results in the block headers, the
// statistics and the written dumps. The pool records are global, so MemPool rebuilds MEMMGR before
// each test and every test starts with the sentinel alone. MemDump adds a private working folder
// and an emptied message-box log for the tests that write reports. This helper steps back from a
// data pointer to its header, which holds good only for pointers that the allocator returned.
_MEM_BLOCK* header(void* data) { return reinterpret_cast<_MEM_BLOCK*>(static_cast<uint8_t*>(data) - MEM_HEADER_SIZE); }

// The sentinel is counted, so an empty pool gives 1.
uint32_t block_count() {
  uint32_t blocks = 0;
  mem_GetStats(&blocks, nullptr, nullptr);
  return blocks;
}

// Initialising again frees the previous region and its callback table, so tests may leave blocks
// and registrations behind. Pointers from an earlier test are dead by then.
class MemPool : public ::testing::Test {
 protected:
  void SetUp() override {
    // Small enough that a test can ask for more than the pool holds, and large enough for the few
    // blocks each test needs.
    app_State.pool_main_size = 4096;
    ASSERT_EQ(mem_InitMainPool(), 0);
    ASSERT_EQ(mem_CurrentPool(), mem_GetPool(MEMMGR));
  }
};

// Ids follow the order of allocation while the list follows addresses; this test separates the two
// by filling a hole in the middle.
TEST_F(MemPool, FreedHoleIsReusedWithAHigherId) {
  void* a = mem_Alloc(64, 4, 0, "A");
  void* b = mem_Alloc(64, 4, 0, "B");
  void* c = mem_Alloc(64, 4, 0, "C");
  ASSERT_TRUE(a && b && c);
  EXPECT_LT(header(a)->id, header(b)->id);
  EXPECT_LT(header(b)->id, header(c)->id);
  EXPECT_EQ(mem_Free(b), 0);
  // The first free took B out of the list, so the second finds no block at that address and
  // changes nothing.
  EXPECT_EQ(mem_Free(b), -1);

  // A block larger than the hole goes past C; one that fills it exactly lands in it.
  void* big = mem_Alloc(65, 4, 0, "big");
  EXPECT_GT(big, c);
  // The search starts at the sentinel each time, so it meets the hole before the space behind the
  // larger block.
  void* d = mem_Alloc(64, 4, 0, "D");
  EXPECT_EQ(d, b);
  EXPECT_GT(header(d)->id, header(big)->id);
  EXPECT_STREQ(header(d)->label, "D");
}

TEST_F(MemPool, AlignmentIsHonoured) {
  // Three bytes put the end of the used space at an odd place, so the next data address has to be
  // rounded up.
  mem_Alloc(3, 4, 0, nullptr);
  void* p = mem_Alloc(16, 256, 0, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
  // 12 is no power of two: 12 & 11 is 8, not 0, and the request is refused before any search.
  EXPECT_EQ(mem_Alloc(16, 12, 0, nullptr), nullptr);
}

TEST_F(MemPool, AllocationThatDoesNotFitChangesNothing) {
  void* a = mem_Alloc(100, 4, 0, "A");
  ASSERT_NE(a, nullptr);
  uint32_t blocks = 0, used = 0, wasted = 0;
  mem_GetStats(&blocks, &used, &wasted);
  // The counter moves only when a block is linked, so a refused request must leave it unchanged.
  const uint32_t next_id = mem_CurrentPool()->next_id;
  // The region has 4096 bytes in all, and the headers already take some of them.
  EXPECT_EQ(mem_Alloc(4096, 4, 0, "huge"), nullptr);
  // The size is compared with the bytes left up to the pool's end, so even the largest value is
  // refused without being added to an address.
  EXPECT_EQ(mem_Alloc(UINT32_MAX, 4, 0, "huger"), nullptr);
  uint32_t blocks2 = 0, used2 = 0, wasted2 = 0;
  mem_GetStats(&blocks2, &used2, &wasted2);
  EXPECT_EQ(blocks2, blocks);
  EXPECT_EQ(used2, used);
  EXPECT_EQ(wasted2, wasted);
  EXPECT_EQ(mem_CurrentPool()->next_id, next_id);
  EXPECT_EQ(header(a)->next, nullptr);
}

TEST_F(MemPool, ReleaseFromFreesTheMarkAndEverythingAllocatedLater) {
  void* a = mem_Alloc(32, 4, 0, "A");
  void* b = mem_Alloc(32, 4, 0, "B");
  void* c = mem_Alloc(32, 4, 0, "C");
  // B and C have ids at or above the mark's; A is older and stays.
  EXPECT_EQ(mem_ReleaseFrom(b), 2);
  EXPECT_EQ(mem_Free(c), -1);
  EXPECT_EQ(mem_Free(a), 0);

  // A block placed in a hole in front of a mark is still later than the mark.
  void* first = mem_Alloc(32, 4, 0, "first");
  // A mark is an ordinary block of size 0: it has a header and an id, which is all that a release
  // needs.
  void* mark = mem_Alloc(0, 4, 0, "Menu Sentinel");
  void* after = mem_Alloc(32, 4, 0, "after");
  ASSERT_EQ(mem_Free(first), 0);
  // 16 bytes fit into the 32-byte hole, so this block lies below the mark but has the larger id.
  // The release therefore counts the mark, the later block and this one: 3.
  void* in_hole = mem_Alloc(16, 4, 0, "in hole");
  EXPECT_LT(in_hole, mark);
  EXPECT_EQ(mem_ReleaseFrom(mark), 3);
  EXPECT_EQ(block_count(), 1u);
  EXPECT_EQ(mem_Free(after), -1);
  // A mark must be the exact data address of a listed block; an address inside or beside one
  // releases nothing.
  EXPECT_EQ(mem_ReleaseFrom(reinterpret_cast<uint8_t*>(mark) + 8), 0);
}

TEST_F(MemPool, ReleaseRangeFreesExactlyTheBlocksBetweenItsMarks) {
  void* a = mem_Alloc(32, 4, 0, "A");
  void* start = mem_Alloc(0, 4, 0, "Server level_mem_start");
  void* b = mem_Alloc(32, 4, 0, "B");
  void* end = mem_Alloc(0, 4, 0, "Server level_mem_end");
  void* c = mem_Alloc(32, 4, 0, "C");
  // The two marks and B make 3. A has a smaller id than the first mark and C a larger one than the
  // last, so both can still be freed singly below.
  EXPECT_EQ(mem_ReleaseRange(start, end), 3);
  EXPECT_EQ(mem_Free(b), -1);
  EXPECT_EQ(mem_Free(start), -1);
  EXPECT_EQ(mem_Free(a), 0);
  EXPECT_EQ(mem_Free(c), 0);
}

TEST_F(MemPool, ReallocKeepsIdAndData) {
  void* a = mem_Alloc(32, 4, 0, "A");
  auto* b = static_cast<uint8_t*>(mem_Alloc(32, 4, 0, "B"));
  void* c = mem_Alloc(32, 4, 0, "C");
  for (int i = 0; i < 32; i++) b[i] = static_cast<uint8_t>(i + 1);
  const uint32_t id = header(b)->id;

  // 200 bytes do not fit between A and C, even with B's own place counted as free, so the data
  // moves behind C.
  auto* moved = static_cast<uint8_t*>(mem_Realloc(b, 200, 4));
  ASSERT_NE(moved, nullptr);
  EXPECT_GT(static_cast<void*>(moved), c);
  EXPECT_EQ(header(moved)->id, id);
  EXPECT_STREQ(header(moved)->label, "B");
  for (int i = 0; i < 32; i++) EXPECT_EQ(moved[i], i + 1);
  // It keeps its place in allocation order: though it now lies after C, releasing from C
  // leaves it, and releasing from it takes C too.
  EXPECT_EQ(mem_ReleaseFrom(c), 1);
  // D fits the hole that B left in front of the moved block, but its id is newer, so releasing
  // from the moved block takes both.
  void* d = mem_Alloc(32, 4, 0, "D");
  EXPECT_EQ(mem_ReleaseFrom(moved), 2);
  EXPECT_EQ(mem_Free(d), -1);
  EXPECT_EQ(mem_Free(a), 0);
}

TEST_F(MemPool, FailedReallocKeepsTheOldBlock) {
  auto* a = static_cast<uint8_t*>(mem_Alloc(64, 4, 0, "A"));
  void* b = mem_Alloc(64, 4, 0, "B");
  std::memset(a, 0x5A, 64);
  uint32_t blocks = 0, used = 0;
  mem_GetStats(&blocks, &used, nullptr);
  // The old block leaves the list during the search and is linked back when no place is found.
  // Nothing is copied before a place is known, so its bytes stay as they were.
  EXPECT_EQ(mem_Realloc(a, 8192, 4), nullptr);
  uint32_t blocks2 = 0, used2 = 0;
  mem_GetStats(&blocks2, &used2, nullptr);
  EXPECT_EQ(blocks2, blocks);
  EXPECT_EQ(used2, used);
  for (int i = 0; i < 64; i++) EXPECT_EQ(a[i], 0x5A);
  EXPECT_EQ(mem_Free(a), 0);
  EXPECT_EQ(mem_Free(b), 0);
}

// The callback is a plain function pointer without a context argument, so what it saw is kept
// here. A test sets the count to 0 before it relies on it.
void* g_freed[4];
int g_freed_count = 0;
void note_freed(void* data) {
  // The count goes on past 4 while the addresses stop there, so surplus calls show up in the count
  // without writing beyond the array.
  if (g_freed_count < 4) g_freed[g_freed_count] = data;
  g_freed_count++;
}

TEST_F(MemPool, FreeCallbackRunsForEveryBlockAtItsAddress) {
  g_freed_count = 0;
  void* a = mem_Alloc(32, 4, 0, "A");
  ASSERT_NE(mem_AddFreeCallback(a, note_freed), nullptr);
  ASSERT_EQ(mem_Free(a), 0);
  ASSERT_EQ(g_freed_count, 1);
  EXPECT_EQ(g_freed[0], a);
  void* again = mem_Alloc(32, 4, 0, "again");
  // The pool is empty again and the search is deterministic, so the same request gets the same
  // address. The registration is tied to that address and outlives the first free, which brings
  // the count to 2.
  ASSERT_EQ(again, a);
  mem_Free(again);
  EXPECT_EQ(g_freed_count, 2);
}

TEST_F(MemPool, TempAndSystemPools) {
  // The pool may already exist from an earlier test in the same process, so the null answer is
  // checked only while it has no region.
  if (!mem_GetPool(TEMPMEM)->base) {
    EXPECT_EQ(mem_TempAlloc(16), nullptr);
  }
  app_State.pool_temp_size = 1024;
  app_State.pool_sys_size = 1024;
  ASSERT_EQ(mem_InitTempPool(), 0);
  ASSERT_EQ(mem_InitSysPool(), 0);
  void* t1 = mem_TempAlloc(100);
  void* t2 = mem_TempAlloc(100);
  ASSERT_TRUE(t1 && t2);
  EXPECT_EQ(mem_CurrentPool(), mem_GetPool(MEMMGR));
  EXPECT_EQ(mem_Free(t1), -1);  // not a block of MEMMGR
  // The reset cuts the list behind the sentinel, so t2 is unknown afterwards and the next
  // allocation starts again at t1's address.
  mem_TempReset();
  EXPECT_EQ(mem_TempFree(t2), -1);
  EXPECT_EQ(mem_TempAlloc(100), t1);

  void* s = mem_SysAllocLabelled(64, "Config text");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(header(s)->label, "Config text");
  // A refused request must also hand the current pool back to MEMMGR, which the last check of this
  // test confirms.
  EXPECT_EQ(mem_SysAlloc(2048), nullptr);
  EXPECT_EQ(mem_SysFree(s), 0);
  EXPECT_EQ(mem_CurrentPool(), mem_GetPool(MEMMGR));
}

// The dumps are written under relative names, so each test works in a temporary folder that
// carries its own name.
class MemDump : public MemPool {
 protected:
  void SetUp() override {
    // The override replaces the base version, so the pool has to be set up by this explicit call.
    MemPool::SetUp();
    previous_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("zph_memdump_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    plat_MsgBoxClearLog();
  }
  void TearDown() override {
    // The folder is left before it is removed, because some systems refuse to delete a process's
    // current directory.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  // A file that cannot be opened gives an empty text, so a search for an expected line then fails.
  static std::string read(const char* name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path previous_, folder_;
};

TEST_F(MemDump, PoolReportListsEveryBlockAndTheTotals) {
  void* a = mem_Alloc(10, 4, 0, "Level");
  void* b = mem_Alloc(32, 4, 0, nullptr);
  mem_DumpPoolToFile("MEMSTATS.TXT");
  const std::string text = read("MEMSTATS.TXT");

  char line[160];
  // Addresses are cast to unsigned long just as the report does, so both sides lose the same upper
  // bits where that type is narrower than a pointer. The size 10 appears as hexadecimal a.
  std::snprintf(line, sizeof(line), "ptr = %8lx, size =        a, end = %8lx, next = %8lx, \"Level\"\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(a)),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(a) + 10),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(b)));
  EXPECT_NE(text.find(line), std::string::npos) << text;
  // The size 32 is printed as 20. The last block has no successor, and the report prints the
  // constant 16 in its place, which is 10 in hexadecimal.
  std::snprintf(line, sizeof(line), "ptr = %8lx, size =       20, end = %8lx, next =       10\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(b)),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(b) + 32));
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_NE(text.find("\"MemMgr Base\"\n"), std::string::npos);
  // Ten bytes of data end six bytes short of the next header at 8-byte alignment (and the
  // sanitizer build keeps its guard bytes after the sentinel and the first block).
  std::snprintf(line, sizeof(line), "\nMax Pointers used = 3. Total Memory used = 42 bytes\nBytes Wasted = %u bytes\n",
                6 + 2 * mem_GuardSize());
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(plat_MsgBoxCount(), 0);
}

TEST_F(MemDump, StatsFileHoldsThePoolsInOrder) {
  mem_Alloc(8, 4, 0, "main block");
  mem_DumpStatsToFile("_MEMDUMP.TXT");
  const std::string text = read("_MEMDUMP.TXT");
  const size_t main = text.find("[MEMMGR]\n"), sys = text.find("[SYSMEM]\n"), temp = text.find("[TEMPMEM]\n");
  ASSERT_NE(main, std::string::npos);
  ASSERT_NE(sys, std::string::npos);
  ASSERT_NE(temp, std::string::npos);
  EXPECT_LT(main, sys);
  EXPECT_LT(sys, temp);
  const size_t label = text.find("\"main block\"");
  // The label must stand between the first two headings, which shows that each section walked its
  // own pool.
  EXPECT_TRUE(label > main && label < sys);
  EXPECT_EQ(mem_CurrentPool(), mem_GetPool(MEMMGR));
}

TEST_F(MemDump, OverlapAndCorruptionAreReported) {
  void* a = mem_Alloc(16, 4, 0, "A");
  void* b = mem_Alloc(16, 4, 0, "B");
  header(a)->size = 64;  // now runs into B's header
  mem_DumpPoolToFile("overlap.txt");
  // An overlap alone does not end the walk, since the link to the next block is still sound; it
  // raises one box for the one bad pair.
  ASSERT_EQ(plat_MsgBoxCount(), 1);
  EXPECT_STREQ(plat_MsgBoxText(0), "Memory Overlap");
  EXPECT_STREQ(plat_MsgBoxCaption(0), "module_CheckMem");
  header(a)->size = 16;

  // This address lies below the block itself, so the report rejects it by comparison and does not
  // read through it.
  header(b)->next = reinterpret_cast<_MEM_BLOCK*>(uintptr_t{0x10});
  mem_DumpPoolToFile("corrupt.txt");
  const std::string text = read("corrupt.txt");
  char line[160];
  std::snprintf(line, sizeof(line), " **** Corrupt PTR %lx ****\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(b)));
  EXPECT_NE(text.find(line), std::string::npos) << text;
  // The corrupt line takes the place of the block's usual line, so the label is not printed.
  EXPECT_EQ(text.find("\"B\""), std::string::npos);
  // The totals stay at 0 because gathering them would follow the same broken link.
  EXPECT_NE(text.find("Max Pointers used = 0. Total Memory used = 0 bytes\nBytes Wasted = 0 bytes\n"),
            std::string::npos);
  header(b)->next = nullptr;
}

// A successor that points back into the list (a loop) ends the walk as corruption
// instead of writing the same blocks for ever.
TEST_F(MemDump, SuccessorPointingBackEndsTheWalk) {
  void* a = mem_Alloc(16, 4, 0, "A");
  void* b = mem_Alloc(16, 4, 0, "B");
  ASSERT_TRUE(a && b);
  // The first round points back to a lower block, the second to the block itself; the second
  // passes only if an equal address counts as corrupt too.
  for (_MEM_BLOCK* back : {header(a), header(b)}) {
    header(b)->next = back;
    mem_DumpPoolToFile("loop.txt");
    const std::string text = read("loop.txt");
    char line[160];
    std::snprintf(line, sizeof(line), " **** Corrupt PTR %lx ****\n",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(b)));
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find("Max Pointers used = 0."), std::string::npos) << text;
  }
  header(b)->next = nullptr;
}

TEST_F(MemDump, UnwritableFileShowsABoxAndWritesNothing) {
  mem_DumpPoolToFile("no such folder/x.txt");
  mem_DumpStatsToFile("no such folder/y.txt");
  // Both routines share one failure message, so the caption is the same for either call.
  ASSERT_EQ(plat_MsgBoxCount(), 2);
  for (int i = 0; i < 2; i++) {
    EXPECT_STREQ(plat_MsgBoxText(i), "Could not open file for writing");
    EXPECT_STREQ(plat_MsgBoxCaption(i), "mem_DumpStatsToFile");
  }
}

}  // namespace

// In the sanitizer build the bytes around and between blocks and every freed block are
// untouchable, so that an overrun is reported at the block that overran (the address
// checker calls it a use after poison); a block's own bytes stay usable.
TEST_F(MemPool, OverrunsAndFreedBlocksAreSeenByTheAddressChecker) {
  if (!plat_MemCheckActive()) GTEST_SKIP() << "the address checker is not built in";
  auto* a = static_cast<uint8_t*>(mem_Alloc(6, 4, 0, "A"));
  auto* b = static_cast<uint8_t*>(mem_Alloc(64, 4, 0, "B"));
  ASSERT_TRUE(a && b);
  // Six bytes were requested, so index 5 is the last usable one and index 6 already belongs to the
  // guarded space.
  EXPECT_FALSE(plat_MemIsPoisoned(a + 5));
  EXPECT_TRUE(plat_MemIsPoisoned(a + 6));
  EXPECT_TRUE(plat_MemIsPoisoned(b + 64));
  EXPECT_FALSE(plat_MemIsPoisoned(header(b)));
  // A death test runs its statement in a child process, so the bad write does not touch this
  // test's own pool.
  EXPECT_DEATH(a[7] = 1, "use-after-poison");
  ASSERT_EQ(mem_Free(b), 0);
  EXPECT_TRUE(plat_MemIsPoisoned(b));
  EXPECT_DEATH(b[0] = 1, "use-after-poison");
  // Moved to a larger size, the old place is untouchable and the new one whole.
  auto* c = static_cast<uint8_t*>(mem_Alloc(8, 4, 0, "C"));
  // C took the place freed by B, directly behind A, so 200 bytes cannot grow in place and the
  // block has to move past C.
  auto* moved = static_cast<uint8_t*>(mem_Realloc(a, 200, 4));
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, a);
  EXPECT_TRUE(plat_MemIsPoisoned(a));
  EXPECT_FALSE(plat_MemIsPoisoned(moved + 199));
  EXPECT_TRUE(plat_MemIsPoisoned(moved + 200));
  EXPECT_FALSE(plat_MemIsPoisoned(c + 7));
}
