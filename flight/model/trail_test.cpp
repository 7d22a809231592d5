// Contrails: fading, wing tips without mount parts, drawing limits, a full pool breaking a trail and a trail
// joining its last segment after a gap.
#include "flight/model/trail.h"

#include <gtest/gtest.h>

#include "shell/mem.h"
#include "world/dcb_draw_fixture.h"

namespace {

class Contrails : public ObjectDrawTest {
 protected:
  void SetUp() override {
    ObjectDrawTest::SetUp();
    mark_ = mem_Alloc(0, 4, 0, "test level mark");
    level_ResetGlobals();
    dcb_ClearWorlds();
    session_IsLocal = 1;
    ASSERT_TRUE(dcb_CreateClientWorld());
    aircraft_ = static_cast<_PLAYER_DCB*>(dcb_TakeClientId(&dcb_ClientWorld.pools[DCB_POOL_PLAYERS]));
    ASSERT_NE(aircraft_, nullptr);
    aircraft_->position = {0, -0x40000, 0x200000};  // ahead of the camera and below it
    aircraft_->displacement = {0, 0, 0x4000};
    trail_VapourLevel = 0x190000;
  }
  void TearDown() override {
    dcb_ClearWorlds();
    pak_FlushCache();
    mem_ReleaseFrom(mark_);
    session_IsLocal = 0;
    trail_VapourLevel = 0;
    ObjectDrawTest::TearDown();
  }
  _DCB_POOL* common() { return &dcb_ClientWorld.pools[DCB_POOL_COMMON]; }
  static _COMMON_DCB* seg(DCB* o) { return static_cast<_COMMON_DCB*>(o); }
  int32_t thinks_to_discard(DCB* o) {
    for (int32_t n = 1; n < 100; ++n) {
      trail_FadeSegment(o);
      if (o->release_mark & DCB_RELEASE_QUEUED) return n;
    }
    return -1;
  }
  void* mark_ = nullptr;
  _PLAYER_DCB* aircraft_ = nullptr;
};

TEST_F(Contrails, SegmentsFadeOutByTheirLevel) {
  struct Case {
    int32_t level, thinks;
  } cases[] = {{0x100000, 1}, {0x10C000, 2}, {0x190000, 13}, {0x250000, 21}};
  for (const Case& c : cases) {
    trail_VapourLevel = c.level;
    DCB* s = trail_SpawnSegment(aircraft_, nullptr, 61);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(seg(s)->intensity, std::min(c.level, 0x1F0000));
    EXPECT_EQ(thinks_to_discard(s), c.thinks) << std::hex << c.level;
  }
  // Below the floor nothing is fed; a faded segment clears the aircraft's link to it.
  trail_VapourLevel = 0xFFFFF;
  trail_Feed(aircraft_);
  EXPECT_EQ(aircraft_->trail_left, nullptr);
  trail_VapourLevel = 0x100000;
  trail_Feed(aircraft_);
  ASSERT_NE(aircraft_->trail_left, nullptr);
  DCB* right = aircraft_->trail_right;
  trail_FadeSegment(aircraft_->trail_left);
  trail_FadeSegment(right);
  EXPECT_EQ(aircraft_->trail_left, nullptr);
  EXPECT_EQ(aircraft_->trail_right, nullptr);
}

TEST_F(Contrails, WithoutMountPartsBothTrailsStartAtTheCentre) {
  aircraft_->attitude = {0x800000, 0, 0};  // facing +x: the right axis is -z
  trail_Feed(aircraft_);
  for (DCB* s : {aircraft_->trail_left, aircraft_->trail_right}) {
    ASSERT_NE(s, nullptr);
    const _FIX_VECTOR* c = seg(s)->corners;
    EXPECT_EQ(c[2].x, aircraft_->position.x);
    EXPECT_NEAR(c[2].z, aircraft_->position.z + 0x400, 1);
    EXPECT_NEAR(c[3].z, aircraft_->position.z - 0x400, 1);
    // The old edge is where the tip was a tick earlier.
    EXPECT_EQ(c[0].z, c[2].z - 0x4000);
    EXPECT_EQ(s->position.y, aircraft_->position.y);
    EXPECT_EQ(seg(s)->radius, 0x2000);
  }
}

TEST_F(Contrails, ASegmentBehindOrTooFarIsNotDrawn) {
  hardware();
  DCB* s = trail_SpawnSegment(aircraft_, nullptr, 72);
  ASSERT_NE(s, nullptr);
  struct Case {
    int32_t z;
    size_t faces;
  } cases[] = {{0x200000, 2}, {-0x200000, 0}, {0xE000000 - 0x2000, 0}, {0xE000000 - 0x2001, 2}};
  for (const Case& c : cases) {
    recorded.clear();
    s->view = {0, 0, c.z};
    trail_DrawSegment(s);
    EXPECT_EQ(recorded.size(), c.faces) << std::hex << c.z;
  }
  // Both sides are drawn in the intensity's tint row.
  recorded.clear();
  dcb_ToViewSpace(s);
  trail_DrawSegment(s);
  ASSERT_EQ(recorded.size(), 2u);
  for (const RecordedPolygon& p : recorded) {
    EXPECT_EQ(p.colour, 0x19u << 24);
    EXPECT_TRUE(p.flags & RAST_TINT);
  }
}

TEST_F(Contrails, AFullPoolBreaksTheTrailAndTheNextSegmentStartsAfresh) {
  trail_Feed(aircraft_);
  ASSERT_NE(aircraft_->trail_left, nullptr);
  std::vector<DCB*> taken;
  while (DCB* o = dcb_TakeClientId(common())) taken.push_back(o);
  trail_Feed(aircraft_);
  EXPECT_EQ(aircraft_->trail_left, nullptr);
  EXPECT_EQ(aircraft_->trail_right, nullptr);
  for (DCB* o : taken) dcb_GiveBack(common(), o);
  aircraft_->position.z += 0x4000;
  trail_Feed(aircraft_);
  const _FIX_VECTOR* c = seg(aircraft_->trail_left)->corners;
  EXPECT_EQ(c[0].z, aircraft_->position.z - 0x4000);
}

TEST_F(Contrails, VapourThatStopsAndStartsJoinsTheLastSegment) {
  trail_Feed(aircraft_);
  DCB* last = aircraft_->trail_left;
  ASSERT_NE(last, nullptr);
  // Two ticks without vapour: the segment lives on while the aircraft flies on.
  for (int32_t i = 0; i < 2; ++i) {
    trail_FadeSegment(last);
    aircraft_->position.z += 0x4000;
  }
  trail_Feed(aircraft_);
  const _FIX_VECTOR* c = seg(aircraft_->trail_left)->corners;
  EXPECT_EQ(c[0].z, seg(last)->corners[2].z);
  EXPECT_EQ(c[1].x, seg(last)->corners[3].x);
  EXPECT_EQ(c[2].z - c[0].z, 0x8000);
}

}  // namespace
