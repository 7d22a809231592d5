// Tests of the camera's view of world objects: view positions, sound placement and the
// references that views and cameras hold.
#include <gtest/gtest.h>

#include "graphics/viewcam.h"
#include "sound/snd_request.h"
#include "world/dcb.h"
#include "world/dcb_hooks.h"

namespace {

// Checks the camera-side helpers against a camera whose position and angles the tests set
// directly. The view and sound tests rebuild the camera matrix after changing the angles and then
// compare coordinates or request fields. The reference test registers local pointers as target
// slots, replaces objects and reads the pointers back. These two globals catch what the replace
// hook was given.
DCB* g_replaced_from = nullptr;
DCB* g_replaced_by = nullptr;
void record_replace(DCB* object, DCB* replacement) {
  g_replaced_from = object;
  g_replaced_by = replacement;
}

TEST(DcbView, ViewPositionsAreRelativeToTheCameraInViewAxes) {
  view_CameraPosition = {static_cast<int32_t>(0xFFFFF000u), 0x1000, 0x100};
  view_CameraAngles = {0, 0, 0};
  view_RebuildCameraMatrix();
  DCB object{};
  // The camera's x is -0x1000 and the object's is 0x1000, so the view x must be 0x2000; z is
  // 0x100100 - 0x100.
  object.position = {0x1000, 0x1000, 0x100100};  // across the seam from the camera
  dcb_ToViewSpace(&object);
  EXPECT_EQ(object.view.x, 0x2000);
  EXPECT_EQ(object.view.y, 0);
  EXPECT_NEAR(object.view.z, 0x100000, 64);
  view_CameraAngles = {0x800000, 0, 0};  // a quarter turn toward +x
  // The matrix does not follow the angles by itself, so it is rebuilt before the next transform.
  view_RebuildCameraMatrix();
  object.position = {fix_WrapAdd(view_CameraPosition.x, 0x100000), 0x1000, 0x100};
  dcb_ToViewSpace(&object);
  EXPECT_NEAR(object.view.z, 0x100000, 64);
  EXPECT_NEAR(object.view.x, 0, 2);
}

TEST(DcbView, TheSoundRequestIsPlacedFromTheCamera) {
  view_CameraPosition = {0, 0, 0};
  view_CameraAngles = {0, 0, 0};
  view_RebuildCameraMatrix();
  _SOUND_REQUEST request{};
  // Stale values, so the checks for 0 and -1 below prove that the fields are overwritten.
  request.pitch = 5;
  request.channel = 3;
  request.flags = 2;
  DCB object{};
  object.position = {0, 0, 0x400000};
  dcb_SetSoundPositionOfObject(&object, &request);
  EXPECT_EQ(request.distance, 0x400000 << 4);
  EXPECT_EQ(request.volume, 255 - (0x400000 >> 17));
  EXPECT_EQ(request.pan, 0);
  EXPECT_EQ(request.pitch, 0);
  EXPECT_EQ(request.channel, -1);
  EXPECT_EQ(request.flags, 0u);
  // 0x7000000 >> 17 is 896, far past the 255 steps of volume.
  _FIX_VECTOR far = {0, 0, -0x7000000};  // beyond hearing: volume 0, behind
  dcb_SetSoundPosition(&far, &request);
  EXPECT_EQ(request.volume, 0);
  EXPECT_EQ(request.pan, 128);
  EXPECT_EQ(view_DistanceToCamera(&object), 0x400000u);
}

TEST(DcbView, RemovingAnObjectMovesTheViewAndCameraReferences) {
  DCB a{}, b{};
  DCB* watched = &a;
  DCB* other = &b;
  ASSERT_TRUE(dcb_RegisterTargetSlot(&watched));
  ASSERT_TRUE(dcb_RegisterTargetSlot(&other));
  EXPECT_TRUE(dcb_RegisterTargetSlot(&watched));  // once only
  dcb_Hooks.replace_viewed = record_replace;
  dcb_ReplaceReferences(&a, &b);
  EXPECT_EQ(watched, &b);
  EXPECT_EQ(other, &b);
  EXPECT_EQ(g_replaced_from, &a);
  EXPECT_EQ(g_replaced_by, &b);
  dcb_ReplaceReferences(&b, nullptr);
  EXPECT_EQ(watched, nullptr);
  // The slots are addresses of locals in a static table, so they must leave it before this test
  // returns.
  dcb_UnregisterTargetSlot(&watched);
  dcb_UnregisterTargetSlot(&other);
  watched = &a;
  dcb_Hooks.replace_viewed = nullptr;
  dcb_ReplaceReferences(&a, &b);
  EXPECT_EQ(watched, &a);  // no longer registered
  // The table holds 16 slots.
  DCB* slots[17] = {};
  int32_t taken = 0;
  // The 17th registration is refused, which also relies on the table being empty at this point.
  for (DCB*& s : slots) taken += dcb_RegisterTargetSlot(&s) ? 1 : 0;
  EXPECT_EQ(taken, 16);
  for (DCB*& s : slots) dcb_UnregisterTargetSlot(&s);
}

}  // namespace
