// Tests of camera objects: the list, the behaviours, the chase limits, the smoothed channels,
// the easing and the fold across the world's seam.
#include "graphics/cam.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void TearDown() override {
    while (cam_List.head) cam_Destroy(cam_List.head);
  }
  // A camera of the behaviour whose working frame is the target itself (distance 0).
  static _CAM* make(int32_t behaviour, int32_t n = 20) {
    _CAM_PARAMS p = cam_OutsideParams;
    p.behaviour = behaviour;
    p.smoothing = n;
    p.preset_distance = 0;
    p.preset_pitch = 0;
    _CAM* c = cam_Create(&p);
    fmat_FrameIdentity(&c->target);
    return c;
  }
};

TEST_F(CameraTest, BehavioursOutsideTheTableNeverMove) {
  for (int32_t behaviour : {7, -1}) {
    _CAM* c = make(2);
    c->params.behaviour = behaviour;
    fmat_FrameIdentity(&c->eye);
    c->eye.position = {5, 6, 7};
    c->target.position = {100, 100, 100};
    cam_Update(c);
    cam_Park(c);
    EXPECT_EQ(c->eye.position.x, 5);
    EXPECT_EQ(c->eye.position.z, 7);
    c->params.behaviour = 2;  // a table behaviour does move it
    cam_Update(c);
    EXPECT_EQ(c->eye.position.x, 100);
  }
  cam_Update(nullptr);
  cam_Park(nullptr);
  cam_SetTargetFrame(nullptr, nullptr);
}

TEST_F(CameraTest, DestroyingTheCurrentCameraClearsItAndKeepsTheOthersNumbers) {
  _CAM* a = make(5);
  _CAM* b = make(5);
  _CAM* c = make(5);
  EXPECT_EQ(a->index, 0);
  EXPECT_EQ(c->index, 2);
  EXPECT_EQ(cam_List.count, 3);
  cam_SetCurrent(a);
  cam_Destroy(a);
  EXPECT_EQ(cam_Current, nullptr);
  EXPECT_EQ(cam_List.head, b);
  EXPECT_EQ(cam_List.count, 2);
  EXPECT_EQ(b->index, 1);  // not renumbered
  EXPECT_EQ(c->index, 2);
  cam_Destroy(nullptr);
  EXPECT_EQ(cam_List.count, 2);
}

TEST_F(CameraTest, ApplyingParametersResetsTheTargetsAndEasedValues) {
  _CAM* c = cam_Create(&cam_OutsideParams);
  EXPECT_FLOAT_EQ(c->wanted.distance, 22.0f);
  EXPECT_FLOAT_EQ(c->current.pitch, 10.0f);
  c->wanted.distance = 40;
  c->steps.distance = 3;
  cam_ResetTargets(c);
  EXPECT_FLOAT_EQ(c->wanted.distance, 22.0f);
  cam_ApplyParams(c, &cam_CockpitLookParams);
  EXPECT_EQ(c->params.behaviour, 6);
  EXPECT_FLOAT_EQ(c->current.distance, 0.0f);
  EXPECT_FLOAT_EQ(c->steps.distance, 0.0f);
}

TEST_F(CameraTest, TheWorkingFrameOfTheOutsideCameraIsBehindAndAbove) {
  _CAM* c = cam_Create(&cam_OutsideParams);
  fmat_FrameIdentity(&c->target);
  cam_ComputeWorkingFrame(c);
  // 22 m back along a forward axis tilted 10 degrees down.
  EXPECT_NEAR(c->working.position.z, -22.0f * std::cos(10.0f * 3.14159265f / 180), 1e-3);
  EXPECT_NEAR(c->working.position.y, 22.0f * std::sin(10.0f * 3.14159265f / 180), 1e-3);
  EXPECT_NEAR(c->working.position.x, 0.0f, 1e-4);
  cam_Park(c);  // seated there and aimed at the target
  EXPECT_FLOAT_EQ(c->eye.position.z, c->working.position.z);
  _FPAIR bearing = fmat_PointBearing(&c->eye, &c->target.position);
  EXPECT_NEAR(bearing.a, 0.0f, 1e-3);
  EXPECT_NEAR(bearing.b, 0.0f, 1e-3);
}

TEST_F(CameraTest, TheChaseClosesOneNthWithinItsStepLimits) {
  _CAM* c = make(5);
  // Far and from rest: the step grows by 0.05 m a frame.
  c->eye.position = {0, 0, -1000};
  for (int32_t frame = 1; frame <= 5; ++frame) {
    float before = c->eye.position.z;
    cam_Update(c);
    EXPECT_NEAR(c->eye.position.z - before, 0.05f * frame, 1e-4);
  }
  // Already moving fast: never more than 32 m a frame.
  c->step_length = 31.99f;
  cam_Update(c);
  EXPECT_FLOAT_EQ(c->step_length, 32.0f);
  c->step_length = 100;
  float before = c->eye.position.z;
  cam_Update(c);
  EXPECT_NEAR(c->eye.position.z - before, 32.0f, 1e-3);
  EXPECT_FLOAT_EQ(c->step_length, 32.0f);
  // Within the limits: 1/20 of the distance to the working frame.
  c->eye.position = {0, 0, -20};
  c->step_length = 10;
  cam_Update(c);
  EXPECT_NEAR(c->eye.position.z, -19.0f, 1e-5);
  EXPECT_NEAR(c->step_length, 1.0f, 1e-5);
  // A smaller step is taken at once.
  c->eye.position = {0, 0, -2};
  cam_Update(c);
  EXPECT_NEAR(c->step_length, 0.1f, 1e-5);
}

TEST_F(CameraTest, ALeadIsFollowedOneFrameBehind) {
  _CAM* c = make(5, 20);
  c->lead = {0, 0, 1};
  c->step_length = 1;
  c->eye.position = {0, 0, -1};
  for (int32_t i = 0; i < 300; ++i) {
    c->target.position.z += 1;
    EXPECT_LE(c->target.position.z - c->eye.position.z, 2.0f);
    cam_Update(c);
  }
  // One frame's motion behind the working frame when the target has moved on.
  c->target.position.z += 1;
  EXPECT_NEAR(c->target.position.z - c->eye.position.z, 1.0f, 1e-2);
}

TEST_F(CameraTest, ChannelsStartAtTheirStepLimitAndGrowByIt) {
  _CAM* c = make(6, 10);
  c->eye.position = {0, 0, 0};
  c->channel_a.target = 100;
  c->wanted.pitch = 100;
  c->wanted.heading = 100;
  c->channel_b.target = 100;
  const float limits[4] = {1, 2, 2, 0.05f};
  for (int32_t frame = 1; frame <= 3; ++frame) {
    cam_Update(c);
    const float steps[4] = {c->channel_a.step, c->steps.pitch, c->steps.heading, c->channel_b.step};
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(steps[i], limits[i] * frame, 1e-5) << i << " " << frame;
  }
  // Once the wanted step D = (T - V) / 2N is reached the step is D itself.
  for (int32_t i = 0; i < 40; ++i) cam_Update(c);
  EXPECT_NEAR(c->channel_a.step, (100 - (c->channel_a.value - c->channel_a.step)) * 0.5f / 10, 1e-4);
  EXPECT_LT(c->channel_a.value, 100.0f);
  EXPECT_GT(c->channel_a.value, 50.0f);
}

TEST_F(CameraTest, TheEyeFoldsAcrossTheSeamPerAxis) {
  _CAM* c = make(0);
  c->target.position = {1000, 0, 5000};
  c->eye.position = {201000, 50, 5000 - 200000};
  cam_FoldEyePosition(c);
  EXPECT_NEAR(c->eye.position.x, 201000 - CAM_WORLD_METRES, 0.05);
  EXPECT_NEAR(c->eye.position.z, 5000 - 200000 + CAM_WORLD_METRES, 0.05);
  EXPECT_FLOAT_EQ(c->eye.position.y, 50);
  c->eye.position = {150000, 0, 5000};  // within half the world: unchanged
  cam_FoldEyePosition(c);
  EXPECT_FLOAT_EQ(c->eye.position.x, 150000);
}

TEST_F(CameraTest, AngleEasingTakesTheShortWayThroughZero) {
  float rate = 0;
  _CAM_EASE s = {0, &rate, 0.1f, 0, 0};
  float v = 350;
  int32_t wraps = 0;
  float previous = v;
  for (int32_t i = 0; i < 300; ++i) {
    v = cam_EaseAngle(v, 10, &s);
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 360.0f);
    EXPECT_TRUE(v >= 350.0f || v < 10.5f) << v;  // never the long way through 180
    if (previous >= 350.0f && v < 10.5f) ++wraps;
    previous = v;
  }
  EXPECT_EQ(wraps, 1);
  EXPECT_NEAR(v, 10.0f, 0.1f);
  // The first steps go upward from 350.
  rate = 0;
  EXPECT_GT(cam_EaseAngle(350, 10, &s), 350.0f);
}

TEST_F(CameraTest, ValueEasingCapsItsRateAndWaitsBeyondTheFarThreshold) {
  float rate = 0;
  _CAM_EASE s = {3, &rate, 0.5f, 2.0f, 50.0f};
  EXPECT_FLOAT_EQ(cam_EaseValue(0, 100, &s), 0.0f);  // beyond the threshold: only speeds up
  EXPECT_FLOAT_EQ(rate, 0.5f);
  for (int32_t i = 0; i < 10; ++i) cam_EaseValue(0, 100, &s);
  EXPECT_FLOAT_EQ(rate, 2.0f);                        // capped
  EXPECT_FLOAT_EQ(cam_EaseValue(0, 0.3f, &s), 0.3f);  // within one acceleration: arrives
  EXPECT_FLOAT_EQ(rate, 1.5f);
  rate = 0;
  float v = 0;
  for (int32_t i = 0; i < 100 && v != 20.0f; ++i) v = cam_EaseValue(v, 20, &s);
  EXPECT_FLOAT_EQ(v, 20.0f);
}

TEST_F(CameraTest, OffsetBehaviourMovesThenTurns) {
  _CAM* c = make(3);
  c->params.offset = {1, 2, 3};
  c->params.turn = {90, 0, 0};
  cam_Update(c);
  EXPECT_NEAR(c->eye.position.x, 1, 1e-5);
  EXPECT_NEAR(c->eye.position.y, 2, 1e-5);
  EXPECT_NEAR(c->eye.position.z, 3, 1e-5);
  _FANGLES a = fmat_ToAngles(&c->eye.orientation);
  EXPECT_NEAR(std::fmod(a.yaw + 360 - 270, 360), 0, 1e-2);  // the heading decreased by 90
}

}  // namespace
