// Tests of the debug projection as the camera bridge's screen-distance query uses it.
#include "debug/dbg_view.h"

#include <gtest/gtest.h>

#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/fcam.h"
#include "graphics/viewcam.h"

namespace {

// Sets up a 640 by 480 view and an unturned camera, so that the centre is pixel 320, 240 and
// expected distances follow from the offsets along x and z.
TEST(DebugProjection, ScreenDistanceFromTheCentre) {
  fcam_DebugHooks = dbg_CameraHooks();
  std::vector<uint8_t> pixels(640 * 480);
  draw_InitView(&disp_ScreenView, pixels.data(), 640, 480, 1);
  draw_SetCurrentView(&disp_ScreenView);
  view_CameraPosition = {0x10000000, 0x100000, 0x10000000};
  view_CameraAngles = {0, 0, 0};
  view_RebuildCameraMatrix();
  view_NearPlane = 0x4000;
  _FIX_VECTOR ahead = {0x10000000, 0x100000, 0x10100000};
  EXPECT_EQ(fcam_ScreenDistanceFromCentre(&ahead), 0);
  // The point lies 0x100000 behind the camera along z, so its depth fails the near test and the
  // query answers -1.
  _FIX_VECTOR behind = {0x10000000, 0x100000, 0x0FF00000};
  EXPECT_EQ(fcam_ScreenDistanceFromCentre(&behind), -1);
  _FIX_VECTOR right = {0x10100000, 0x100000, 0x10100000};  // 45 degrees to the right
  int32_t d = fcam_ScreenDistanceFromCentre(&right);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(dbg_ProjectPoint(&right, &x, &y));
  // The point differs from the centre in x alone, so its distance must equal the horizontal
  // offset.
  EXPECT_EQ(d, x - 320);
  EXPECT_GT(d, 100);
  EXPECT_EQ(y, 240);
}

TEST(DebugProjection, TheObjectBoxHookGetsTheFrame) {
  fcam_DebugHooks = dbg_CameraHooks();
  // The counter is shared and never cleared, so the test compares with its earlier value.
  int32_t calls = dbg_LastWireBox.calls;
  _FFRAME f;
  fmat_FrameIdentity(&f);
  fcam_DebugHooks.draw_wire_box(&f, 10.0f, 7);
  EXPECT_EQ(dbg_LastWireBox.calls, calls + 1);
  EXPECT_EQ(dbg_LastWireBox.colour, 7);
}

}  // namespace
