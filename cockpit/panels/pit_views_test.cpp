// Tests of the cockpit's view-slot templates and camera entries as the view code runs them.
#include "cockpit/panels/pit_views.h"

#include <gtest/gtest.h>

#include "cockpit/hud/hud.h"
#include "flight/view/cam_flight.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/fcam.h"
#include "world/dcb.h"

namespace {

TEST(CockpitViews, TheTemplatesFillEverySlotAndTheirEntriesRun) {
  view_Hooks = pit_ViewHooks();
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

TEST(CockpitViews, HotSpotClicksSelectTheirViewsAndPovStaysOnItsFirstEntry) {
  view_Hooks = pit_ViewHooks();
  view_AssignSlots();
  struct Row {
    uint32_t buttons;
    int32_t kind;
    int32_t view;  // -1: nothing selected
  };
  const Row rows[] = {{2, 0, VIEW_KIND_COCKPIT},
                      {2, 5, VIEW_KIND_AVION_DEFENSE},
                      {2, 3, VIEW_KIND_AVION_DEFENSE},
                      {2, 6, VIEW_KIND_AVION_STORES},
                      {2, 1, VIEW_KIND_AVION_HORIZON},
                      {2, -1, -1},
                      {2, 7, -1},
                      {1, 0, -1}};
  for (const Row& r : rows) {
    view_Slot = nullptr;
    view_SetRequestedSlot(nullptr);
    frame_LastSlot = frame_PreviousSlot = nullptr;
    Avion_ViewMenuOpen(r.buttons, r.kind);
    _VIEW_SLOT* chosen = view_RequestedSlot ? view_RequestedSlot : view_Slot;
    EXPECT_EQ(chosen, r.view < 0 ? nullptr : view_Slots[r.view]) << r.buttons << " " << r.kind;
  }
  // Neither position of the POV slot can be stepped to: it stays on its first entry.
  const _VIEW_SLOT* pov = view_Slots[VIEW_KIND_POV];
  EXPECT_EQ(pov->entry_count, 2);
  EXPECT_FALSE(pov->entries[0].flags & VIEW_REMEMBER_ENTRY);
  EXPECT_FALSE(pov->entries[1].flags & VIEW_REMEMBER_ENTRY);
  EXPECT_EQ(pov->entry_names[0], 0x1c9);
  EXPECT_EQ(view_Slots[VIEW_KIND_TARGET_CAMERA]->entry_names[0], 0x1d9);
  view_Slot = nullptr;
  view_SetRequestedSlot(nullptr);
  for (_VIEW_SLOT*& s : view_Slots) s = nullptr;
}

}  // namespace
