// The terrain renderer's blocks and slots: rays and their allowance, the altitude and cloud
// cut-offs, ground decals, far blocks, passes and the item list that never overflows.
#include <algorithm>
#include <deque>
#include <vector>

#include "flight/view/terrain_test_support.h"
#include "graphics/fcam.h"
#include "world/dcb_hooks.h"
#include "world/terrain_blocks.h"

namespace {

constexpr double kBlockFeet = 8192;

// What the recording draw routine saw, in drawing order.
struct Drawn {
  std::vector<const DCB*> objects;
  std::vector<int32_t> faces_before;  // faces drawn before each object
};
Drawn drawn;
int32_t pumps = 0;

void record_draw(DCB* object) {
  drawn.objects.push_back(object);
  drawn.faces_before.push_back(terrain_Stats.faces_drawn);
}

// Moving objects of the test, entered into the frame grid as the client would.
std::vector<DCB*> moving;
void grid_moving() {
  for (DCB* o : moving) dcb_InsertIntoFrameGrid(o);
}

class TerrainRenderTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    drawn = {};
    moving.clear();
    pumps = 0;
    objects_.clear();
    terrain_Hooks.grid_objects = grid_moving;
  }
  // An object at (x, z) feet on the ground, drawn by the recording routine.
  DCB* Object(double x, double z, uint8_t render_flags = 0) {
    objects_.push_back(DCB{});
    DCB* o = &objects_.back();
    o->pool_mark = 1;
    o->render_flags = render_flags;
    o->draw = record_draw;
    o->position = {static_cast<int32_t>(static_cast<int64_t>(x * kFoot)), 0,
                   static_cast<int32_t>(static_cast<int64_t>(z * kFoot))};
    return o;
  }
  // A static object, linked into its block's list as the grid links them.
  DCB* Static(double x, double z, uint8_t render_flags = 0) {
    DCB* o = Object(x, z, render_flags);
    int32_t index = terrain_BlockIndex(&o->position);
    o->cell_link = terrain_BlockObjects[index];
    terrain_BlockObjects[index] = o;
    return o;
  }
  std::deque<DCB> objects_;  // stays in place as it grows: the lists link its records
};

// The camera over the middle of block (64, 64).
constexpr double kMid = 64 * kBlockFeet + kBlockFeet / 2;

}  // namespace

TEST_F(TerrainRenderTest, ABlockFoundByOneRayCostsTheOthersNothingAndAnInvisibleOneIsTestedAgain) {
  Camera(kMid, 1000, kMid, 0, 0);
  terrain_BeginFrame();
  const int32_t x = terrain_Frame.camera_x, z = terrain_Frame.camera_z;
  const int32_t behind = z - 4 * 512;  // block row 60, four rows behind the camera, looking along +z
  // Behind the camera: two invisible blocks end the ray, and neither is stamped.
  terrain_CollectBlocks(x, behind, 0, 256);
  EXPECT_EQ(terrain_Frame.count, 0);
  EXPECT_FALSE(terrain_BlockVisible(60 * 128 + 64));
  EXPECT_FALSE(terrain_BlockVisible(61 * 128 + 64));
  // A second ray over them tests them again: it ends at the same two.
  terrain_CollectBlocks(x, behind, 0, 256);
  EXPECT_EQ(terrain_Frame.count, 0);
  // Blocks already handled this frame are passed without touching the allowance, so a ray that
  // starts on four of them goes on to the visible ones ahead.
  for (int32_t row : {60, 61, 62, 63}) terrain_MarkBlockVisible(row * 128 + 64);
  terrain_CollectBlocks(x, behind, 0, 256);
  ASSERT_GT(terrain_Frame.count, 0);
  for (int32_t i = 0; i < terrain_Frame.count; ++i) {
    EXPECT_TRUE(terrain_Frame.blocks[i].row < 60 || terrain_Frame.blocks[i].row > 63);
    EXPECT_TRUE(terrain_BlockVisible(terrain_Frame.blocks[i].index));
  }
  // The blocks it found are skipped by the next ray: it adds nothing.
  const int32_t found = terrain_Frame.count;
  terrain_CollectBlocks(x, behind, 0, 256);
  EXPECT_EQ(terrain_Frame.count, found);
}

TEST_F(TerrainRenderTest, ARayAddsAtMost32BlocksAndAFrameAtMost253) {
  // Looking along +z, the block row 62 ahead spans the world's width on screen: a ray across
  // it at four-block steps meets more than 32 visible blocks on every fourth column.
  Camera(66.5 * kBlockFeet, 1000, 66.5 * kBlockFeet, 0, 0);
  terrain_BeginFrame();
  terrain_CollectBlocks(4 * 512 + 256, 128 * 512 + 256, 2048, 0);
  EXPECT_EQ(terrain_Frame.count, TERRAIN_RAY_BLOCKS);
  // One column over, off the fourth columns, the same row's blocks are far and never collected:
  // the ray stops after going round the world once instead of for ever, every block stamped.
  terrain_BeginFrame();
  terrain_CollectBlocks(5 * 512 + 256, 128 * 512 + 256, 2048, 0);
  EXPECT_EQ(terrain_Frame.count, 0);
  for (int32_t column = 5; column < 128; column += 4) EXPECT_TRUE(terrain_BlockVisible(column)) << column;
  // Many rays over a frame: the count stops at 253 and later rays add nothing.
  Camera(kMid, 1000, kMid, 0, 0);
  terrain_BeginFrame();
  for (int32_t d = 1; d < 64; ++d) {
    terrain_CollectBlocks(terrain_Frame.camera_x, terrain_Frame.camera_z + d * 512, 512, 0);
    terrain_CollectBlocks(terrain_Frame.camera_x, terrain_Frame.camera_z + d * 512, -512, 0);
  }
  EXPECT_EQ(terrain_Frame.count, TERRAIN_MAX_BLOCKS);
  terrain_CollectBlocks(terrain_Frame.camera_x, terrain_Frame.camera_z, 0, 256);
  EXPECT_EQ(terrain_Frame.count, TERRAIN_MAX_BLOCKS);
}

TEST_F(TerrainRenderTest, HighAboveOrOverTheCloudDeckOnlyMovingObjectsAreDrawn) {
  struct Case {
    double altitude;
    int32_t above_cloud;
    bool ground;
  } cases[] = {{1000, 0, true}, {81000, 0, true}, {81300, 0, false}, {120000, 0, false}, {1000, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.altitude);
    objects_.clear();
    drawn = {};
    std::fill(terrain_BlockObjects, terrain_BlockObjects + TERRAIN_BLOCK_ENTRIES, nullptr);
    // Under the camera and ahead of it: a static on the ground and an aircraft of the frame.
    DCB* still = Static(kMid, kMid + 3000);
    DCB* flying = Object(kMid, kMid + 3000);
    flying->position.y = static_cast<int32_t>((c.altitude - 3000) * kFoot);
    moving = {flying};
    sky_AboveCloud = c.above_cloud;
    Camera(kMid, c.altitude, kMid - 2000, 0, -60);
    terrain_Render();
    ExpectFrameConsumed();
    EXPECT_EQ(std::count(drawn.objects.begin(), drawn.objects.end(), flying), 1);
    EXPECT_EQ(std::count(drawn.objects.begin(), drawn.objects.end(), still), c.ground ? 1 : 0);
    if (c.ground)
      EXPECT_GT(terrain_Stats.faces_drawn, 0);
    else
      EXPECT_EQ(terrain_Stats.faces_drawn, 0);
  }
}

TEST_F(TerrainRenderTest, ADecalsBlockListsItsFacesFirstAndTheDecalBeforeNearerEntries) {
  Camera(kMid, 1000, kMid - 6000, 0, -30);
  for (uint8_t flags : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(flags);
    objects_.clear();
    std::fill(terrain_BlockObjects, terrain_BlockObjects + TERRAIN_BLOCK_ENTRIES, nullptr);
    // The decal 1,000 ft nearer than another static of the block.
    DCB* decal = Static(kMid, kMid - 1500, flags);
    DCB* farther = Static(kMid, kMid - 500);
    terrain_BeginFrame();
    terrain_CastRays();
    _TERRAIN_BLOCK* block = nullptr;
    for (int32_t i = 0; i < terrain_Frame.count; ++i)
      if (terrain_Frame.blocks[i].index == terrain_BlockIndex(&decal->position)) block = &terrain_Frame.blocks[i];
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->ground_visible, 1);
    dlist_Reset(&dlist_TerrainItems);
    terrain_Slots[0].block = block;
    terrain_PrepareBlock(0);
    dlist_SortObjectList();
    const _DRAW_LIST& list = dlist_TerrainItems;
    int32_t first_object = list.count, last_face = -1, at_decal = -1, at_farther = -1;
    for (int32_t i = 0; i < list.count; ++i) {
      const void* p = list.entries[i].pointer;
      if (*static_cast<const uint8_t*>(p) == 0)
        last_face = i;
      else
        first_object = std::min(first_object, i);
      if (p == decal) at_decal = i;
      if (p == farther) at_farther = i;
    }
    ASSERT_GE(at_decal, 0);
    ASSERT_GE(at_farther, 0);
    ASSERT_GE(last_face, 0);
    EXPECT_EQ(block->decal, flags);
    if (flags) {
      EXPECT_LT(last_face, first_object);  // every face of the block before its objects
      EXPECT_LT(at_decal, at_farther);     // the decal before the farther static
    } else {
      EXPECT_GT(last_face, first_object);  // without a decal faces and objects interleave by depth
      EXPECT_GT(at_decal, at_farther);
    }
    terrain_Slots[0].block = nullptr;
    dlist_Reset(&dlist_TerrainItems);
  }
}

TEST_F(TerrainRenderTest, FarBlocksOffTheFourthRowsAreStampedNotCollectedAndCollectedOnesDrawNothing) {
  // The rays' starts reach block row 68, whose fourth columns lie partly beyond 65,536 ft.
  Camera(64 * kBlockFeet, 1000, 61.6 * kBlockFeet, 0, 0);
  terrain_BeginFrame();
  terrain_CastRays();
  std::vector<bool> collected(TERRAIN_BLOCK_ENTRIES, false);
  const _TERRAIN_BLOCK* far = nullptr;
  for (int32_t i = 0; i < terrain_Frame.count; ++i) {
    const _TERRAIN_BLOCK& b = terrain_Frame.blocks[i];
    collected[b.index] = true;
    if (b.distance_key > TERRAIN_FAR_KEY) {
      EXPECT_EQ(b.column % 4, 0);
      EXPECT_EQ(b.row % 4, 0);
      far = &b;
    }
  }
  ASSERT_NE(far, nullptr);
  // Stamped far blocks that were not collected: those off the fourth columns and rows.
  int32_t skipped = 0;
  for (int32_t index = 0; index < TERRAIN_BLOCK_ENTRIES; ++index) {
    if (!terrain_BlockVisible(index) || collected[index]) continue;
    const int32_t column = index % 128, row = index / 128;
    EXPECT_TRUE(column % 4 != 0 || row % 4 != 0) << column << " " << row;
    ++skipped;
  }
  EXPECT_GT(skipped, 0);
  // A collected far block with a static and an aircraft passes its slot drawing nothing.
  const double fx = far->column * kBlockFeet + 4000, fz = far->row * kBlockFeet + 4000;
  DCB* still = Static(fx, fz);
  DCB* flying = Object(fx, fz);
  moving = {flying};
  terrain_Render();
  ExpectFrameConsumed();
  EXPECT_EQ(std::count(drawn.objects.begin(), drawn.objects.end(), still), 0);
  EXPECT_EQ(std::count(drawn.objects.begin(), drawn.objects.end(), flying), 0);
  EXPECT_LT(terrain_Stats.blocks_prepared, terrain_Stats.blocks_collected);
}

TEST_F(TerrainRenderTest, FramesOfMoreThan200EntriesDrawInPassesAndEndEmpty) {
  app_Hooks.pump_frame = [] {
    ++pumps;
    return true;
  };
  struct Case {
    int32_t statics;  // in the block ahead of the camera
  } cases[] = {{0}, {700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statics);
    objects_.clear();
    drawn = {};
    pumps = 0;
    std::fill(terrain_BlockObjects, terrain_BlockObjects + TERRAIN_BLOCK_ENTRIES, nullptr);
    for (int32_t i = 0; i < c.statics; ++i) Static(kMid - 3000 + (i % 30) * 200, kMid + 1000 + (i / 30) * 100);
    Camera(kMid, 1000, kMid, 0, 0);
    terrain_Render();
    ExpectFrameConsumed();
    EXPECT_GT(terrain_Stats.most_entries, TERRAIN_PASS_ENTRIES);
    EXPECT_GE(terrain_Stats.passes, (terrain_Stats.faces_drawn + terrain_Stats.objects_drawn) / TERRAIN_PASS_ENTRIES);
    EXPECT_GT(terrain_Stats.passes, 1);
    EXPECT_EQ(pumps, terrain_Stats.passes);  // the message pump runs at every pass
    // Every static drawn once.
    std::vector<const DCB*> seen = drawn.objects;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(static_cast<int32_t>(seen.size()), c.statics);
  }
}

// After every entry the cockpit cursor step runs; while the object-box toggle is on, the wire box
// of the object drawn last follows every entry from that object on.
TEST_F(TerrainRenderTest, EveryEntryRunsTheCursorStepAndTheObjectBoxFollowsTheLastObject) {
  static int32_t cursor_steps, boxes;
  static float box_size;
  cursor_steps = boxes = 0;
  box_size = 0;
  static int32_t toggle;
  const _DCB_HOOKS saved_dcb = dcb_Hooks;
  dcb_Hooks.cursor_update = [] { ++cursor_steps; };
  terrain_Hooks.object_box = [] { return toggle; };
  const _FCAM_DEBUG_HOOKS saved = fcam_DebugHooks;
  fcam_DebugHooks.draw_wire_box = [](const _FFRAME*, float size, int32_t) {
    ++boxes;
    box_size = size;
  };
  Static(kMid, kMid + 2000);
  Camera(kMid, 1000, kMid, 0, -30);
  for (int32_t on : {0, 1}) {
    SCOPED_TRACE(on);
    toggle = on;
    cursor_steps = boxes = 0;
    drawn = {};
    terrain_Render();
    const int32_t entries = terrain_Stats.faces_drawn + terrain_Stats.objects_drawn;
    EXPECT_EQ(cursor_steps, entries);
    ASSERT_EQ(drawn.objects.size(), 1u);
    // The object was drawn after faces_before[0] faces; it and every entry after it get a box.
    EXPECT_EQ(boxes, on ? entries - drawn.faces_before[0] : 0);
  }
  EXPECT_EQ(box_size, 10.0f);
  fcam_DebugHooks = saved;
  dcb_Hooks = saved_dcb;
}

// The item list holds 2048 entries: blocks crowded past that wait for the passes to drain it.
TEST_F(TerrainRenderTest, CrowdedBlocksWaitForRoomAndTheListNeverOverflows) {
  Camera(kMid, 1000, kMid, 0, -20);
  for (int32_t ahead = 0; ahead < 3; ++ahead)
    for (int32_t i = 0; i < 700; ++i)
      Static(kMid - 3000 + (i % 30) * 200, kMid + ahead * kBlockFeet + 500 + (i / 30) * 300);
  terrain_Render();
  ExpectFrameConsumed();
  EXPECT_GT(terrain_Stats.fill_stops, 0);
  EXPECT_LE(terrain_Stats.most_entries, DLIST_CAPACITY);
  std::vector<const DCB*> seen = drawn.objects;
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen.size(), 2100u);
}

TEST_F(TerrainRenderTest, WithoutALevelNothingIsDrawn) {
  terrain_Reset();
  Camera(kMid, 1000, kMid, 0, -30);
  terrain_Render();
  EXPECT_EQ(terrain_Stats.faces_drawn, 0);
  EXPECT_EQ(terrain_Stats.passes, 0);
  EXPECT_EQ(MarkersIn(0, kHeight), kWidth * kHeight);
}

TEST_F(TerrainRenderTest, LightWordsFollowTheSoftwareAndHardwareFormulas) {
  struct Case {
    int32_t depth, h, shade, land, cloud, cool;
    uint32_t software, hardware;
  } cases[] = {
      // Nearer than the haze: the shade (and the cloud term), bit 0 the land bit.
      {0x4000000, 0, 128, 1, 0, 0, 0x100001, 0x100001},
      {0x4000000, 0, 128, 0, 0x2000, 0, 0x102000, 0x100000 | 2},
      {0x4000000, 0, 0, 1, 0, 0, 0x000001, 0x000001},
      // 1/64 of 1 MB into the haze: software fades the shade, hardware puts 16 in the fog byte.
      {0x8400000, 0, 128, 1, 0, 0, 0x10FE01, 0x100011},
      {0x8100000, 0, 0, 0, 0, 0, 0x8000, 0x000004},
      // Far away: full haze; the fog byte at 255 keeps bit 0 for the land bit.
      {0x7FFFFFFF, 0, 255, 0, 0, 0, 0x1F0000, 0x1FE0FE},
      // Cool haze over high ground: no haze at all.
      {0x9000000, 64, 128, 1, 0, 1, 0xFFE01, 0x100001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    sky_FogWord = c.cloud;
    level_Art.cool_haze = c.cool;
    EXPECT_EQ(terrain_LightSoftware(c.depth, c.h, c.shade, c.land), c.software);
    EXPECT_EQ(terrain_LightHardware(c.depth, c.h, c.shade, c.land), c.hardware);
  }
}

TEST(TerrainLayouts, OrientationsTurnAndMirrorTheTileAndPickTheCellsFarColours) {
  struct Case {
    int32_t orientation, cell, corner, u, v;
  } uv[] = {{0, 0, 0, 0x200, 0x200},   {0, 0, 3, 0x4000, 0x4000}, {0, 15, 3, 0xFE00, 0xFE00}, {1, 0, 0, 0xFE00, 0x200},
            {2, 0, 0, 0x200, 0xFE00},  {3, 5, 0, 0xC000, 0xC000}, {4, 0, 1, 0x200, 0xC000},   {5, 1, 2, 0x4000, 0x4000},
            {6, 0, 0, 0xFE00, 0xFE00}, {7, 4, 0, 0xC000, 0x200}};
  for (const Case& c : uv) {
    SCOPED_TRACE(c.orientation * 100 + c.cell * 4 + c.corner);
    EXPECT_EQ(terrain_Layouts.uv[c.orientation][c.cell][c.corner][0], c.u);
    EXPECT_EQ(terrain_Layouts.uv[c.orientation][c.cell][c.corner][1], c.v);
  }
  struct Far {
    int32_t orientation, cell, z_side, x_side;
  } far[] = {{0, 0, 0, 1}, {0, 5, 10, 11}, {1, 0, 7, 6}, {3, 0, 31, 30}, {5, 1, 8, 9}, {2, 0, 24, 25}};
  for (const Far& f : far) {
    SCOPED_TRACE(f.orientation * 100 + f.cell);
    EXPECT_EQ(terrain_Layouts.far_colour[f.orientation][f.cell][0], f.z_side);
    EXPECT_EQ(terrain_Layouts.far_colour[f.orientation][f.cell][1], f.x_side);
  }
}
