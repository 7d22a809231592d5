// The sight ray over flat ground and a ridge, and the frozen-simulation position tweak.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "graphics/fcam.h"
#include "graphics/terrain.h"
#include "shell/fmat.h"
#include "shell/input_packet.h"
#include "world/dcb.h"

namespace {

// Runs the ray over a zero height map owned by the fixture, and runs the position tweak on a local
// object and instance. Both parts work through the global Plane, so each test installs what it
// needs and the globals are reset afterwards. The ray tests supply their own enabling slot, since
// casting depends on it.
class SightRay : public ::testing::Test {
 protected:
  void SetUp() override {
    map_.assign(512 * 512, 0);
    terrain_Heights = map_.data();
    // An empty class has no sight-ray slot, so each test must install one to get a ray.
    Plane.current_class = {};
    fmat_FrameIdentity(&Plane.sight_frame);
  }
  void TearDown() override {
    // The terrain pointer is dropped before the fixture's vector frees the map.
    terrain_Heights = nullptr;
    Plane.current_class = {};
  }
  // The frame 1,000 m up, looking down by the angle (degrees) along its forward axis.
  void look_down(float degrees) {
    fmat_FrameIdentity(&Plane.sight_frame);
    Plane.sight_frame.position = {100, 1000, 100};
    fmat_RotateAboutRight(&Plane.sight_frame.orientation, degrees);
  }
  std::vector<uint8_t> map_;
};

void enable() { Plane.sight_ray_enabled = 1; }

TEST_F(SightRay, OnlyAnEnablingSlotCastsTheRay) {
  look_down(45);
  // A stale flag is planted to show that even a ray that is not cast clears it.
  Plane.sight_hit_flag = 1;
  EXPECT_EQ(plane_SightRay(), 0) << "the class has no sight-ray slot";
  EXPECT_EQ(Plane.sight_hit_flag, 0);
  Plane.current_class.slots.sight_ray = enable;
  EXPECT_EQ(plane_SightRay(), 1);
  EXPECT_EQ(Plane.sight_hit_flag, 1);
}

TEST_F(SightRay, HitsFlatGroundWhereTheLineMeetsItAndMissesLookingUp) {
  Plane.current_class.slots.sight_ray = enable;
  for (float down : {45.0f, -45.0f}) {
    look_down(down);
    int32_t hit = plane_SightRay();
    const _FVEC& f = Plane.sight_frame.orientation.row[2];
    // The branch looks at the forward axis itself, so the test does not depend on which sign of
    // the angle points down.
    if (f.y < 0) {
      ASSERT_EQ(hit, 1) << down;
      EXPECT_EQ(Plane.sight_hit.y, 0) << "the hit lies on the ground";
      // 1,000 m down at 45 degrees: about 1,000 m along the ground, within one 10 m step.
      _FVEC expected = {100 + f.x / -f.y * 1000, 0, 100 + f.z / -f.y * 1000};
      _FIX_VECTOR e;
      fcam_MetresToPosition3(&expected, &e);
      // One 10 m step in world units, about 134,390; the hit may lie that far from the exact
      // crossing on each axis.
      const double step = 10 * 3.281 * 4096;
      EXPECT_LE(std::abs(static_cast<double>(Plane.sight_hit.x - e.x)), step);
      EXPECT_LE(std::abs(static_cast<double>(Plane.sight_hit.z - e.z)), step);
    } else {
      EXPECT_EQ(hit, 0) << "looking up meets no ground in 800 steps";
    }
  }
}

TEST(PlaneTweak, TheStickMovesOrTurnsTheFrozenAircraft) {
  DCB object{};
  _PLANE plane{};
  fmat_FrameIdentity(&plane.frame);
  Plane.instance = &plane;
  Player.object = &object;
  // Setting both bits of an axis silences it, so a case naming one axis mask lets only the other
  // axis act.
  struct Case {
    uint32_t flags;
    bool moves, turns;
  } cases[] = {
      {0x2 | INPUT_STICK_LEFT | INPUT_STICK_UP, false, false},   // held still
      {0x4 | INPUT_PITCH_AXIS | INPUT_STICK_LEFT, false, true},  // roll
      {0x4 | INPUT_ROLL_AXIS | INPUT_STICK_UP, true, false},     // down
      {0x1 | INPUT_PITCH_AXIS | INPUT_STICK_LEFT, true, false},  // right
      {INPUT_PITCH_AXIS | INPUT_STICK_LEFT, false, true},        // yaw
      {INPUT_PITCH_AXIS | INPUT_ROLL_AXIS, false, false},        // no command
  };
  for (const Case& c : cases) {
    object = DCB{};
    // A position away from zero would show up as a move if the object's frame were not copied in
    // before the tweak.
    object.position = {0x1000000, 0x2000000, 0x3000000};
    _FIX_VECTOR before = object.position;
    _ATTITUDE turned = object.attitude;
    InputPacket = {};
    InputPacket.input_flags = c.flags;
    // Both sticks are deflected in every case, so the flags alone decide what happens.
    InputPacket.stick_x = 10;
    InputPacket.stick_y = 10;
    plane_TweakPosition(&InputPacket);
    bool moved = object.position.x != before.x || object.position.y != before.y || object.position.z != before.z;
    bool rotated = object.attitude.yaw != turned.yaw || object.attitude.pitch != turned.pitch ||
                   object.attitude.roll != turned.roll;
    // The comparison is exact, so a case that does not move also needs the position to survive the
    // trip through the float frame unchanged.
    EXPECT_EQ(moved, c.moves) << std::hex << c.flags;
    EXPECT_EQ(rotated, c.turns) << std::hex << c.flags;
  }
  InputPacket = {};
  // Both globals point at locals of this test and must be cleared before those go.
  Plane.instance = nullptr;
  Player.object = nullptr;
}

}  // namespace
