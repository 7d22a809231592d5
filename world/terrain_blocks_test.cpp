// The terrain's block tables: indexed by block, stamped by frame.
#include "world/terrain_blocks.h"

#include <gtest/gtest.h>

#include "shell/mem.h"
#include "shell/testkit_files.h"

namespace {

TEST(TerrainBlocks, FourTablesIndexedByBlockAndStamped) {
  testkit_InitPools();
  void* mark = mem_Alloc(0, 4, 0, "terrain test mark");
  ASSERT_EQ(terrain_AllocBlockTables(), 0);
  // Block of a position: row (z >> 25) x 128 + column (x >> 25).
  _FIX_VECTOR p = {static_cast<int32_t>(0xFE000000u | 5), 0, 3 << 25};
  int32_t i = terrain_BlockIndex(&p);
  EXPECT_EQ(i, 3 * 128 + 127);
  for (int32_t k = 0; k < TERRAIN_BLOCK_ENTRIES; k += 4097) {
    EXPECT_EQ(terrain_FrameObjects[k], nullptr);
    EXPECT_EQ(terrain_BlockObjects[k], nullptr);
    EXPECT_EQ(terrain_BlockStamps[k], 0u);
    EXPECT_EQ(terrain_FrameObjectStamps[k], 0u);
  }
  int a = 0, b = 0;
  DCB* first = reinterpret_cast<DCB*>(&a);
  DCB* second = reinterpret_cast<DCB*>(&b);

  terrain_NextFrameStamp();
  EXPECT_EQ(terrain_FrameObjectsAt(i), nullptr);
  *terrain_StartFrameObjects(i) = first;
  EXPECT_EQ(terrain_FrameObjectsAt(i), first);
  EXPECT_EQ(terrain_StartFrameObjects(i), &terrain_FrameObjects[i]);  // already started: kept
  EXPECT_EQ(terrain_FrameObjects[i], first);
  EXPECT_FALSE(terrain_BlockVisible(i));
  terrain_MarkBlockVisible(i);
  EXPECT_TRUE(terrain_BlockVisible(i));
  terrain_BlockObjects[i] = second;

  // The next frame: nothing was cleared, yet the stamped entries are stale.
  terrain_NextFrameStamp();
  EXPECT_EQ(terrain_FrameObjects[i], first);
  EXPECT_EQ(terrain_FrameObjectsAt(i), nullptr);
  EXPECT_FALSE(terrain_BlockVisible(i));
  EXPECT_EQ(*terrain_StartFrameObjects(i), nullptr);  // a stale list is emptied when started
  EXPECT_EQ(terrain_BlockObjects[i], second);         // static lists carry no stamp
  terrain_Reset();
  mem_ReleaseFrom(mark);
}

}  // namespace
