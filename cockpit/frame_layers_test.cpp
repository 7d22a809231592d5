// The flight frame over the cockpit's one page table: selection, drawing, the keys flag, the paused word, the
// deferred frame command and a flight's start.
#include "cockpit/frame_layers.h"

#include <gtest/gtest.h>

#include <string>

#include "cockpit/hud/hud.h"
#include "cockpit/input/actions.h"
#include "cockpit/overlay/ovl.h"
#include "cockpit/ovl_msg.h"
#include "flight/model/plane.h"
#include "flight/view/frame_render.h"
#include "graphics/frame.h"
#include "shell/session_flags.h"

namespace {

std::string g_drawn;

class FramePages : public ::testing::Test {
 protected:
  void SetUp() override {
    g_drawn.clear();
    frame_Layers = _FRAME_LAYERS{};
    ovl_InitPages();
    ovl_ResetState();
    game_Paused = 0;
    frame_FlightOver = 0;
    frame_Layers = pit_FrameLayers();
    frame_Layers.toggles = pit_FrameToggles;
    // Recording painters in the places of the real ones (which need a level's fonts).
    ovl_RegisterPage(
        OVL_PAGE_STATISTICS, [] { g_drawn += "statistics;"; }, nullptr);
    ovl_RegisterPage(
        OVL_PAGE_PAUSE, [] { g_drawn += "pause;"; }, nullptr);
    frame_Layers.message_repeater = [] { g_drawn += "repeater;"; };
    frame_Layers.timed_messages = [] { g_drawn += "messages;"; };
  }
  void TearDown() override {
    frame_Layers = _FRAME_LAYERS{};
    ovl_InitPages();
    ovl_ResetState();
    game_Paused = 0;
  }
};

TEST_F(FramePages, TheFrameSelectsAndDrawsTheCockpitsPages) {
  frame_SelectOverlayPage(OVL_PAGE_STATISTICS);
  EXPECT_EQ(ovl_CurrentPageNumber(), OVL_PAGE_STATISTICS);
  EXPECT_TRUE(frame_PageCurrent());
  EXPECT_TRUE(ovl_PageShown());
  // Entry 0 and numbers past the table are never selected through the frame.
  for (int32_t n : {0, 14, -3}) {
    frame_SelectOverlayPage(n);
    EXPECT_EQ(ovl_CurrentPageNumber(), OVL_PAGE_STATISTICS) << n;
  }
  ovl_State.recent = 1;
  frame_PageKeys = 0;
  frame_DrawOverlays();
  EXPECT_EQ(g_drawn, "statistics;repeater;messages;");
  EXPECT_EQ(frame_PageKeys, 1) << "the statistics page takes the keys";
  // The pause page keeps the keys; while paused no toggled view and no timed message is drawn.
  ovl_ShowPage(OVL_PAGE_PAUSE);
  game_Paused = 1;
  EXPECT_TRUE(ovl_Paused());
  g_drawn.clear();
  frame_PageKeys = 0;
  frame_DrawOverlays();
  EXPECT_EQ(g_drawn, "pause;");
  EXPECT_EQ(frame_PageKeys, 0);
  // The tactical map flag is the cockpit's.
  ovl_State.map_shown = 1;
  EXPECT_TRUE(ovl_MapShown());
  // A flight's start closes every page and clears the toggles.
  frame_ResetState();
  EXPECT_EQ(ovl_CurrentPageNumber(), -1);
  EXPECT_EQ(ovl_State.previous, nullptr);
  EXPECT_EQ(ovl_State.recent, 0);
  EXPECT_FALSE(ovl_MapShown());
}

// The HUD through the aircraft class's slot: always on the screen path; over the view with the
// navigation overlay held off, on the glass with the suppressed mark set; both put back after.
TEST_F(FramePages, TheHudDrawsOnTheScreenPathWithTheNavigationOverlayOffOrTheGlassMarkOn) {
  static std::string seen;
  seen.clear();
  Plane.current_class.slots.hud_draw = [] {
    seen += "path=" + std::to_string(hud_UseScreenPath) + " nav=" + std::to_string(ctrl_Toggles.nav_overlay) +
            " glass=" + std::to_string(hud_Suppressed) + ";";
  };
  ctrl_Toggles.nav_overlay = 1;
  hud_Suppressed = 0;
  for (int32_t on_glass : {0, 1}) frame_Layers.aircraft_hud(on_glass);
  EXPECT_EQ(seen, "path=1 nav=0 glass=0;path=1 nav=1 glass=1;");
  EXPECT_EQ(hud_UseScreenPath, 0);
  EXPECT_EQ(ctrl_Toggles.nav_overlay, 1);
  EXPECT_EQ(hud_Suppressed, 0);
  EXPECT_EQ(pit_FrameToggles() & FRAME_TOGGLE_NAV_OVERLAY, FRAME_TOGGLE_NAV_OVERLAY);
  ctrl_Toggles.nav_overlay = 0;
  Plane.current_class.slots.hud_draw = nullptr;
}

TEST_F(FramePages, ADeferredCommandOutsideItsTableDoesNothingAndIsCleared) {
  for (uint8_t command : {uint8_t{1}, uint8_t{2}, uint8_t{4}, uint8_t{10}, uint8_t{200}}) {
    ovl_State.frame_command = command;
    const int32_t shots = frame_ScreenshotCount();
    frame_DrawOverlays();
    EXPECT_EQ(ovl_State.frame_command, 0) << int(command);
    EXPECT_EQ(frame_ScreenshotCount(), shots) << int(command);
  }
}

}  // namespace
