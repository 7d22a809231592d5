// The mouse device: button records per tick, the counted cursor and the clip.
#include "shell/emouse.h"

#include <gtest/gtest.h>

#include "platform/plat_mouse.h"
#include "platform/plat_win.h"

namespace {

// Sends button and move messages straight to the device and checks the cursor functions against
// the platform layer's own count, clip and cursor name. That platform state outlives a test, so
// the cursor test first brings the count to 0, and the tests that change the cursor show it again
// or select the arrow at the end.
TEST(EmouseTest, ButtonsArePressedAndReleasedPerTick) {
  emouse_Init();
  emouse_OnButtonMessage(WM_LBUTTONDOWN, 0, 0);
  emouse_OnButtonMessage(WM_NCMBUTTONDOWN, 0, 0);
  emouse_OnButtonMessage(WM_MOUSEMOVE, 0, plat_MakeLParam(-3, 40));
  EXPECT_EQ(emouse_Current.left, 1);
  EXPECT_EQ(emouse_Pressed.left, 1);
  EXPECT_EQ(emouse_Current.middle, 1);
  EXPECT_EQ(emouse_X, -3);
  EXPECT_EQ(emouse_Y, 40);
  emouse_EndFrame();
  EXPECT_EQ(emouse_Pressed.left, 0);
  EXPECT_EQ(emouse_Current.left, 1);
  // The press came from the client area and the release comes from the frame; both act on the same
  // button.
  emouse_OnButtonMessage(WM_NCLBUTTONUP, 0, 0);
  EXPECT_EQ(emouse_Current.left, 0);
  EXPECT_EQ(emouse_Released.left, 1);
  emouse_Reset();
  // The middle button was never released, so only the reset can have cleared it.
  EXPECT_EQ(emouse_Current.middle, 0);
  EXPECT_EQ(emouse_X, 0);
}

TEST(EmouseTest, CursorReappearsAfterAsManyShowsAsHides) {
  while (plat_CursorDisplayCount() < 0) plat_ShowCursor(true);
  while (plat_CursorDisplayCount() > 0) plat_ShowCursor(false);
  plat_ShowCursor(false);
  plat_ShowCursor(false);
  plat_ShowCursor(false);
  // Three hides from the 0 set up above.
  ASSERT_EQ(plat_CursorDisplayCount(), -3);
  emouse_ShowCursor();
  // Exactly three shows are made; the loop does not push the count past 0.
  EXPECT_EQ(plat_CursorDisplayCount(), 0);
  EXPECT_EQ(emouse_CursorShown, 1);
  emouse_HideCursor();
  // From 0 a single hide is enough.
  EXPECT_EQ(plat_CursorDisplayCount(), -1);
  EXPECT_EQ(emouse_CursorShown, 0);
  emouse_ShowCursor();
}

TEST(EmouseTest, ClipToDesktopReleasesTheCursor) {
  PLAT_RECT inner{10, 10, 100, 100};
  plat_ClipCursor(&inner);
  EXPECT_TRUE(plat_IsCursorClipped());
  emouse_ClipToDesktop();
  // The platform layer reports a clip to the whole desktop as no clip.
  EXPECT_FALSE(plat_IsCursorClipped());
}

TEST(EmouseTest, CursorIdsSelectShapes) {
  EXPECT_EQ(emouse_LoadCursor(0), nullptr);
  EXPECT_STREQ(plat_CursorName(emouse_LoadCursor(1)), "ARROW");
  EXPECT_STREQ(plat_CursorName(emouse_LoadCursor(2)), "WAIT");
  // The name is given in lower case and still finds the cursor.
  EXPECT_STREQ(plat_CursorName(emouse_LoadCursor("cursor2")), "CURSOR2");
  EXPECT_EQ(emouse_LoadCursor("NOSUCH"), nullptr);
  emouse_SelectCursor(2);
  EXPECT_STREQ(plat_CursorName(plat_GetCursor()), "WAIT");
  emouse_SelectCursor(1);
}

}  // namespace
