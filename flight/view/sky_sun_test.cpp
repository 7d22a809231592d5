// Tests of the sun record, its glare and the conditions of the flare.
#include "flight/view/sky_sun.h"

#include <gtest/gtest.h>

#include "graphics/frame.h"
#include "graphics/sky.h"
#include "graphics/viewcam.h"
#include "world/dcb.h"

namespace {

struct SkySunTest : ::testing::Test {
  void SetUp() override {
    sky_CloudDeck = 2000;
    sky_InsideCloud = sky_NearCloud = sky_NightFlag = 0;
    view_Flags = 0;
    view_CameraPosition = {0x10000000, 0x1000000, 0x20000000};
    // Facing the sun: yaw 45 degrees, pitch up about 35 degrees.
    view_CameraAngles = {0x400000, 0x31A000, 0};
    view_RebuildCameraMatrix();
    sky_InitSun();
  }
};

TEST_F(SkySunTest, TheSunRecordLiesOutsideEveryPool) {
  EXPECT_EQ(sky_Sun.pool_mark, 1);
  EXPECT_EQ(sky_Sun.pool, nullptr);
  EXPECT_EQ(sky_Sun.position.x, 0x4000000);
  sky_DrawSun();
  // The expected x is 0x14000000, the camera's x plus the fixed offset.
  EXPECT_EQ(sky_Sun.position.x, 0x10000000 + 0x4000000);
  EXPECT_EQ(sky_Sun.scale, 0xC0000);
  EXPECT_EQ(sky_Sun.render_flags, 0x15);
}

// The cases share one fixture and rely on sky_DrawSun to zero the first case's glare; the flare
// routine then returns before adding more.
TEST_F(SkySunTest, GlareByDayNoneAtNightOrInsideTheDeck) {
  sky_DrawSun();
  sky_DrawSunFlare();
  EXPECT_GT(sky_Glare, 0xF000);
  EXPECT_EQ(frame_GlareLevel, sky_Glare);

  sky_NightFlag = 1;
  sky_DrawSun();
  sky_DrawSunFlare();
  EXPECT_EQ(sky_Glare, 0);
  EXPECT_EQ(frame_GlareLevel, 0);

  sky_NightFlag = 0;
  sky_InsideCloud = 1;
  sky_DrawSun();
  sky_DrawSunFlare();
  EXPECT_EQ(sky_Glare, 0);
}

TEST_F(SkySunTest, EffectGlareAddsToTheSun) {
  DCB flash = {};
  // Straight ahead at 0x80000, half of the 0x100000 radius, so the glare added is 0x8000, half of
  // 0x10000.
  flash.view = {0, 0, 0x80000};
  sky_Glare = 0;
  sky_AddEffectGlare(&flash, 0x100000);
  EXPECT_EQ(sky_Glare, 0x8000);
  sky_AddEffectGlare(nullptr, 0x100000);
  EXPECT_EQ(sky_Glare, 0x8000);
}

}  // namespace
