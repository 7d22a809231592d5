// Tests of the float camera bridge: conversions at the ends of their ranges, frames, and the
// free camera's placement over flat and sloping ground.
#include "graphics/fcam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "graphics/terrain.h"
#include "graphics/viewcam.h"

namespace {

TEST(FloatBridge, PositionsConvertOverTheWholeWorld) {
  _FVEC m;
  _FIX_VECTOR p = {static_cast<int32_t>(0x80000000u), 0, static_cast<int32_t>(0xFFFFFFFFu)};
  fcam_PositionToMetres3(&p, &m);
  EXPECT_NEAR(m.x, 159795.18f, 0.02f);
  EXPECT_NEAR(m.z, 319590.37f, 0.04f);
  // Back: the lowest bit is 0 and the error within the float's step (1/64 m and 1/32 m).
  for (uint32_t u : {0x80000000u, 0xFFFFFF00u, 0x12345679u, 0u, 0x7FFFFFFFu}) {
    _FIX_VECTOR in = {static_cast<int32_t>(u), static_cast<int32_t>(u), static_cast<int32_t>(u)};
    _FIX_VECTOR back;
    fcam_PositionToMetres3(&in, &m);
    fcam_MetresToPosition3(&m, &back);
    for (int32_t v : {back.x, back.y, back.z}) {
      EXPECT_EQ(v & 1, 0) << std::hex << u;
      int64_t error = static_cast<int64_t>(static_cast<uint32_t>(v)) - u;
      if (error > 0x80000000LL) error -= 0x100000000LL;
      if (error < -0x80000000LL) error += 0x100000000LL;
      EXPECT_LE(std::llabs(error), 420) << std::hex << u;
    }
  }
}

TEST(FloatBridge, FloatsOutsideTheWorldWrapAndNanGivesZero) {
  _FIX_VECTOR p;
  _FVEC far = {static_cast<float>(319590.368790003 + 10.0), -10.0f, std::numeric_limits<float>::quiet_NaN()};
  fcam_MetresToPosition3(&far, &p);
  EXPECT_NEAR(static_cast<double>(static_cast<uint32_t>(p.x)), 10 * 3.281 * 4096, 300);
  EXPECT_NEAR(static_cast<double>(p.y), -10 * 3.281 * 4096, 2);
  EXPECT_EQ(p.z, 0);
  _FVEC huge = {1e30f, -1e30f, std::numeric_limits<float>::infinity()};
  fcam_MetresToFixed3(&huge, &p);  // no conversion leaves its range
  EXPECT_EQ(p.z, 0);
  fcam_FloatToFixed3(&huge, &p);
  _ATTITUDE a;
  _FANGLES d = {1e30f, -1e20f, 3.0e9f};
  fcam_DegreesToAngles3(&d, &a);
  EXPECT_EQ(fcam_RoundToWorld(4294967296.0 + 5.0), 5);
  EXPECT_EQ(fcam_RoundToWorld(-1.5), -2);  // ties to even
  EXPECT_EQ(fcam_RoundToWorld(2.5), 2);
}

TEST(FloatBridge, AnglesAreNotReducedTo25Bits) {
  _ATTITUDE a = {0x1000000, 0, 0};
  _FANGLES d;
  fcam_AnglesToDegrees3(&a, &d);
  EXPECT_FLOAT_EQ(d.yaw, 180.0f);
  d = {180.0f, -90.0f, 359.99999f};
  fcam_DegreesToAngles3(&d, &a);
  EXPECT_EQ(a.yaw, 0x1000000);
  EXPECT_EQ(a.pitch, -0x800000);
  EXPECT_EQ(a.roll, 0x2000000);  // a hair short of a turn rounds to the full turn
  EXPECT_NEAR(fcam_AngleToDegrees(0x800000), 90.0, 1e-9);
  // Through a frame: the full-turn value can come out of the rounding.
  _FFRAME f;
  f.position = {0, 0, 0};
  fmat_FromAngles(&f.orientation, 359.99999f, 0, 0);
  _FIX_VECTOR pos;
  fcam_FloatFrameToObject(&f, &pos, &a);
  EXPECT_TRUE(a.yaw == 0x2000000 || a.yaw == 0x1FFFFFF || a.yaw == 0) << a.yaw;
  EXPECT_GE(a.yaw, 0);
  EXPECT_LE(a.yaw, 0x2000000);
}

TEST(FloatBridge, ObjectFramesAndTheRenderCamera) {
  _FIX_VECTOR p = {0x10000000, 0x40000, 0x20000000};
  _ATTITUDE a = {0x400000, 0x100000, 0};
  _FFRAME f;
  fcam_ObjectToFloatFrame(&p, &a, &f);
  fcam_SetCameraFromFrame(&f);
  EXPECT_NEAR(view_CameraPosition.x, p.x, 64);
  EXPECT_NEAR(view_CameraPosition.z, p.z, 64);
  EXPECT_NEAR(view_CameraAngles.yaw, a.yaw, 64);
  EXPECT_NEAR(view_CameraAngles.pitch, a.pitch, 64);
  _SINCOS_SET expected;
  fix_SinCosSet(-view_CameraAngles.yaw, -view_CameraAngles.pitch, -view_CameraAngles.roll, &expected);
  EXPECT_EQ(view_CameraMatrix.world_to_view.sin_yaw, expected.sin_yaw);
  EXPECT_EQ(view_CameraMatrix.world_to_view.cos_pitch, expected.cos_pitch);
}

TEST(FloatBridge, KeepMinDistance) {
  const _FVEC q = {1, 2, 3};
  struct Case {
    float distance, wanted, after;
  } cases[] = {{10, 16, 16}, {20, 16, 20}, {16, 16, 16}, {0, 16, 0}};
  for (const Case& c : cases) {
    _FVEC p = {1 + c.distance * 0.6f, 2, 3 + c.distance * 0.8f};
    fcam_KeepMinDistance(&p, &q, c.wanted);
    EXPECT_NEAR(fvec_Distance(&p, &q), c.after, 1e-4) << c.distance;
    if (c.distance > 0) {
      EXPECT_NEAR((p.z - 3) / (p.x - 1), 0.8f / 0.6f, 1e-4);  // on the same line
    }
  }
}

class TerrainBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    heights_.assign(TERRAIN_HEIGHT_BYTES, 10);  // 640 ft everywhere
    terrain_Heights = heights_.data();
  }
  void TearDown() override { terrain_Heights = nullptr; }
  std::vector<uint8_t> heights_;
};

TEST_F(TerrainBridge, KeepAboveFlatGroundRaisesAtTheFirstProbeOnly) {
  const float h = 640 * 0.3048f;
  _FVEC p = {1000, h + 5, 1000};
  EXPECT_NEAR(fcam_HeightAboveTerrain(&p), 5.0f, 1e-3);
  fcam_KeepAboveTerrain(&p, 10);
  EXPECT_NEAR(p.y, h + 10, 1e-3);
  EXPECT_FLOAT_EQ(p.x, 1000);
  EXPECT_FLOAT_EQ(p.z, 1000);
  fcam_KeepAboveTerrain(&p, 10);  // already clear: never lowered or raised again
  EXPECT_NEAR(p.y, h + 10, 1e-3);
  p.y = h + 50;
  fcam_KeepAboveTerrain(&p, 10);
  EXPECT_NEAR(p.y, h + 50, 1e-3);
}

TEST_F(TerrainBridge, KeepAboveASlopeRaisesAtTheUphillProbe) {
  for (int32_t r = 0; r < TERRAIN_CELLS; ++r)
    for (int32_t c = 0; c < TERRAIN_CELLS; ++c)
      heights_[r * TERRAIN_CELLS + c] = static_cast<uint8_t>(std::min(r * 40, 255));
  // A point in row 2, in the middle of the cell along z (cells are 2048 ft).
  const float cell = 2048 * 0.3048f;
  _FVEC p = {cell * 0.5f, 0, cell * 2.4f};
  float here = 80.0f * 64 * 0.3048f + 0.4f * 40 * 64 * 0.3048f;
  p.y = here + 5;
  fcam_KeepAboveTerrain(&p, 10);
  // The uphill probe 10 m along +z finds ground about 10 m higher (the terrain steps in
  // 1/128 of a cell) and lifts the point to 10 m above that ground.
  EXPECT_GT(p.y, here + 18);
  _FVEC uphill = {p.x, p.y, p.z + 10};
  EXPECT_NEAR(fcam_HeightAboveTerrain(&uphill), 10.0f, 0.5f);
  _FVEC below = {p.x, p.y, p.z};
  EXPECT_GT(fcam_HeightAboveTerrain(&below), 10.0f);
}

TEST_F(TerrainBridge, RaiseNeverLowersAndKeepsAPointExactlyAtClearance) {
  _FIX_VECTOR ground = {0, 0, 0};
  float h = terrain_Height(&ground) / 4096.0f / 3.281f;
  _FVEC p = {0, h + 10, 0};
  fcam_RaiseAboveTerrain(&p, 10);
  EXPECT_FLOAT_EQ(p.y, h + 10);
  p.y = h + 30;
  fcam_RaiseAboveTerrain(&p, 10);
  EXPECT_FLOAT_EQ(p.y, h + 30);
  p.y = h - 100;
  fcam_RaiseAboveTerrain(&p, 10);
  EXPECT_FLOAT_EQ(p.y, h + 10);
}

TEST(FloatBridge, ScreenDistanceWithoutAProjectionIsMinusOne) {
  _FCAM_DEBUG_HOOKS saved = fcam_DebugHooks;
  fcam_DebugHooks.project_point = nullptr;
  _FIX_VECTOR p = {0, 0, 0x100000};
  EXPECT_EQ(fcam_ScreenDistanceFromCentre(&p), -1);
  fcam_DebugHooks = saved;
}

}  // namespace
