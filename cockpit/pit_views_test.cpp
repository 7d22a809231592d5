// Tests of the cockpit's view-slot templates and camera entries as the view code runs them.
#include "cockpit/pit_views.h"

#include <gtest/gtest.h>

#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/fcam.h"
#include "graphics/view/cam_flight.h"
#include "world/dcb.h"

namespace {

TEST(CockpitViews, TheTemplatesFillEverySlotAndTheirEntriesRun) {
  pit_InstallViewHooks();
  view_AssignSlots();
  disp_ScreenView.width = 640;
  disp_ScreenView.height = 480;
  _DCB_POOL pool{};
  pool.element_size = sizeof(_PLAYER_DCB);
  _PLAYER_DCB player{};
  player.pool = &pool;
  player.position = {0x10000000, 0x200000, 0x10000000};
  view_PlayerObject = &player;
  cam_CreateStandardCameras(nullptr);
  for (int32_t k = 0; k < VIEW_KINDS; ++k) {
    ASSERT_NE(view_Slots[k], nullptr);
    EXPECT_EQ(view_Slots[k]->yaw, -0x280000);
    EXPECT_EQ(view_Slots[k]->distance, 0x50000);
    view_Slots[k]->object = &player;
  }
  // Every view of every slot places the camera without leaving the world's numbers.
  for (int32_t k = 0; k < VIEW_KINDS; ++k) {
    for (uint16_t e = 0; e < view_Slots[k]->entry_count; ++e) {
      frame_SelectViewC(view_Slots[k]);
      view_Slots[k]->entry = e;
      view_UpdateCamera();
    }
  }
  // A panel view: its panel number, half-height centre and look offset.
  frame_SelectViewC(view_Slots[VIEW_KIND_AVION_ATTACK]);
  view_UpdateCamera();
  EXPECT_EQ(view_PanelNumber, 5);
  EXPECT_EQ(disp_ScreenView.centre_y, 480 * 64);
  EXPECT_EQ(view_PanelYaw, 0x80000);
  view_Slots[VIEW_KIND_COCKPIT]->entry = 1;  // an entry with 0x400 is resumed
  frame_SelectViewC(view_Slots[VIEW_KIND_COCKPIT]);
  view_UpdateCamera();
  EXPECT_EQ(view_PanelNumber, 8);
  frame_SelectViewC(view_Slots[VIEW_KIND_COCKPIT]);  // again: the next entry, wrapping to 0
  view_UpdateCamera();
  EXPECT_EQ(view_PanelNumber, 7);
  EXPECT_EQ(disp_ScreenView.centre_y, 480 * 32);
  // The outside cameras clear the HUD's marks.
  hud_DisplayMarks[1] = 1;
  frame_SelectViewC(view_Slots[VIEW_KIND_FOLLOW]);
  view_UpdateCamera();
  EXPECT_EQ(hud_DisplayMarks[1], 0);
  cam_FreeStandardCameras();
  view_PlayerObject = nullptr;
  for (_VIEW_SLOT*& s : view_Slots) s = nullptr;
  view_Slot = nullptr;
}

TEST(CockpitViews, TheMouseTurnsTheFreeCameraOnlyWhileItDrivesTheView) {
  cam_CreateStandardCameras(nullptr);
  view_Flags = VIEW_MOUSE_LOOK;
  fcam_StuntCameraOn = 1;
  EXPECT_FALSE(ctrl_FrameInput(3, 2));  // not the current camera
  cam_SetCurrent(cam_Outside);
  float heading = cam_Outside->wanted.heading;
  float pitch = cam_Outside->wanted.pitch;
  EXPECT_TRUE(ctrl_FrameInput(3, 2));
  EXPECT_FLOAT_EQ(cam_Outside->wanted.heading, heading + 6);
  EXPECT_FLOAT_EQ(cam_Outside->wanted.pitch, pitch - 2);
  EXPECT_TRUE(ctrl_FrameInput(0, 20));  // brought into [0, 360)
  EXPECT_FLOAT_EQ(cam_Outside->wanted.pitch, pitch - 22 + 360);
  fcam_StuntCameraOn = 0;
  EXPECT_FALSE(ctrl_FrameInput(3, 2));
  view_Flags = 0;
  cam_FreeStandardCameras();
}

}  // namespace
