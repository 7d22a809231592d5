// The in-flight menus and mission pages by their keys: abort, commands, statistics, pause and key help.
#include "cockpit/overlay/mission_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cockpit/overlay/page_link.h"
#include "combat/goal.h"
#include "combat/missions/goal.h"
#include "flight/model/level_load.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_context.h"
#include "shell/session_flags.h"

namespace {

class MissionPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ovl_ResetState();
    goal_SetMissionResult(0);
    game_Paused = 0;
    session_SetExitRequest(0);
    session_IsMission = 1;
    mpages_Register();
  }
  void TearDown() override {
    session_IsMission = 0;
    session_SetExitRequest(0);
    game_Paused = 0;
    ovl_ResetState();
  }
  // Delivers one key to the current page: its code (with modifiers) and typed character.
  void key(uint16_t code, uint16_t character = 0) {
    page_Keys = {static_cast<uint8_t>(code), static_cast<uint8_t>(character), code, character};
    if (void (*handler)() = page_KeyRoutine(ovl_CurrentPageNumber())) handler();
  }
};

TEST_F(MissionPages, WithoutAWingmanTheCommandPageTakesNoDigitAndEscReturns) {
  page_Select(0);
  page_Select(2);
  for (uint16_t digit = '0'; digit <= '9'; ++digit) key(digit);
  EXPECT_EQ(ovl_CurrentPageNumber(), 2) << "digits do nothing";
  for (int32_t n = 0; n < 10; ++n) EXPECT_FALSE(ovl_CommandAvailable(n, nullptr)) << n;
  ovl_CommandPageDraw();  // without a view it draws nothing and does not fail
  key(0x57);              // W toggles it
  EXPECT_EQ(ovl_CurrentPageNumber(), 0);
}

TEST_F(MissionPages, TheAbortMenuReturnsOnEscOrNAndAbortsOnY) {
  for (uint16_t way : {uint16_t{27}, uint16_t{'n'}, uint16_t{'N'}}) {
    page_Close();
    page_Select(1);
    if (way == 27)
      key(27);
    else
      key(way, way);
    EXPECT_EQ(ovl_CurrentPageNumber(), -1) << way;
  }
  page_Select(1);
  key('Y', 'Y');
  EXPECT_EQ(goal_MissionResult(), 3);
  EXPECT_EQ(ovl_CurrentPageNumber(), 4) << "the statistics";
  // A won mission keeps its result and still shows the statistics.
  goal_SetMissionResult(1);
  page_Select(1);
  key('y', 'y');
  EXPECT_EQ(goal_MissionResult(), 1);
  EXPECT_EQ(ovl_CurrentPageNumber(), 4);
  // Outside a mission Y leaves the game.
  session_IsMission = 0;
  page_Select(1);
  key('y', 'y');
  EXPECT_EQ(session_ExitRequest, 1);
  EXPECT_EQ(ovl_CurrentPageNumber(), -1);
}

TEST_F(MissionPages, TheStatisticsKeysRestartOrLeaveAndKeepAWonMissionsState) {
  page_Select(4);
  goal_SetMissionResult(1);
  goal_CampaignVars[7] = 5;
  goal_MissionStats.leading[0] = 3;
  key('1');
  EXPECT_EQ(session_ExitRequest, 2);
  EXPECT_EQ(goal_SavedCampaignVars[7], 5);
  EXPECT_EQ(goal_SavedMissionStats.leading[0], 3);
  session_SetExitRequest(0);
  goal_SetMissionResult(3);
  goal_CampaignVars[7] = 9;
  key(27);
  EXPECT_EQ(session_ExitRequest, 1);
  EXPECT_EQ(goal_SavedCampaignVars[7], 5) << "an aborted mission saves nothing";
  session_SetExitRequest(0);
  key('2');
  EXPECT_EQ(session_ExitRequest, 1);
  goal_CampaignVars[7] = goal_SavedCampaignVars[7] = 0;
  goal_MissionStats = goal_SavedMissionStats = {};
}

TEST_F(MissionPages, APercentageIsHitsOverShots) {
  EXPECT_EQ(ovl_StatsPercent(4, 3), 75u);
  EXPECT_EQ(ovl_StatsPercent(3, 1), 33u);
  EXPECT_EQ(ovl_StatsPercent(0, 5), 0u);
  EXPECT_EQ(ovl_StatsPercent(100000, 99999), 99u) << "no overflow of hits x 100";
}

TEST_F(MissionPages, PauseResumesAndEscWhilePausedOpensTheAbortMenu) {
  // The outside camera stands still while paused and moves on as before once resumed.
  _CAM outside = {};
  outside.steps.distance = 0.15f;
  outside.steps.heading = 0.10f;
  outside.steps.pitch = 0.05f;
  outside.step_length = 3.0f;
  _CAM* keep = cam_Outside;
  cam_SetOutside(&outside);
  ovl_PauseGame();
  EXPECT_EQ(game_Paused, 1);
  EXPECT_EQ(ovl_CurrentPageNumber(), 6);
  EXPECT_EQ(outside.steps.distance, 0.0f);
  EXPECT_EQ(outside.step_length, 0.0f);
  key(27);
  EXPECT_EQ(ovl_CurrentPageNumber(), 1);
  EXPECT_EQ(game_Paused, 1) << "still paused under the abort menu";
  key(27);  // back to the pause page
  EXPECT_EQ(ovl_CurrentPageNumber(), 6);
  key(19);
  EXPECT_EQ(game_Paused, 0);
  EXPECT_EQ(ovl_CurrentPageNumber(), -1);
  EXPECT_EQ(outside.steps.distance, 0.15f);
  EXPECT_EQ(outside.steps.heading, 0.10f);
  EXPECT_EQ(outside.steps.pitch, 0.05f);
  EXPECT_EQ(outside.step_length, 3.0f);
  cam_SetOutside(keep);
}

int32_t g_rows = 5;
int32_t rows() { return g_rows; }
bool row(int32_t i, char* input, int32_t input_size, char* action, int32_t action_size) {
  std::snprintf(input, static_cast<size_t>(input_size), "KEY %d", i);
  std::snprintf(action, static_cast<size_t>(action_size), "ACTION %d", i);
  return true;
}

TEST_F(MissionPages, KeyHelpScrolledPastItsEndBacksUp) {
  ovl_KeyHelpSource = {rows, row};
  ovl_KeyHelpTop = 3;
  EXPECT_EQ(ovl_KeyHelpDraw(), 2);
  ovl_KeyHelpTop = 6;
  EXPECT_EQ(ovl_KeyHelpDraw(), 0);
  EXPECT_EQ(ovl_KeyHelpTop, 5);
  g_rows = 100;
  ovl_KeyHelpTop = 0;
  EXPECT_EQ(ovl_KeyHelpDraw(), 39) << "at most 39 rows";
  ovl_KeyHelpSource = {};
  ovl_KeyHelpTop = 0;
}

// At 640 x 480 the 39 rows of a long map fill the key help's box from (60, 10), 200 x 220 (120, 20 to 520, 460 in
// pixels), 11 pixels apart from its top, each with its line 17 pixels below the row's top; nothing falls below it
// onto the status line. The screen has 8 bits, the font's glyphs are solid 3 x 5 cells, the screen starts black.
TEST_F(MissionPages, KeyHelpRowsFillTheirBoxAndStayInsideIt) {
  std::vector<uint8_t> pixels(640 * 480, 0);
  const _SCREEN_VIEW saved_view = disp_ScreenView;
  const _FONT saved_font = level_Fonts[LEVEL_FONT_ARIAL];
  const _GFX_CONTEXT saved_context = gfx_Context;
  draw_InitView(&disp_ScreenView, pixels.data(), 640, 480, 1);
  draw_SetCurrentView(&disp_ScreenView);
  draw_Init();
  std::vector<uint8_t> sheet(4 * 5, 255);
  std::vector<_FONT_ENTRY> entries(256, _FONT_ENTRY{});
  for (int32_t c = 0x20; c < 256; ++c) entries[c] = {0, 3, 5, 1, 0};
  level_Fonts[LEVEL_FONT_ARIAL] = {sheet.data(), entries.data(), 4, 5, 0, 2, 0, 0};
  for (uint8_t c : {0, 1, 10}) {
    gfx_Context.colour_codes[c] = static_cast<uint8_t>(20 + c);
    gfx_Context.colours[20 + c] = {20u + c, 20u + c, 20u + c};
  }
  ovl_KeyHelpSource = {rows, row};
  g_rows = 100;
  ovl_KeyHelpTop = 0;
  EXPECT_EQ(ovl_KeyHelpDraw(), 39);
  int32_t lowest = -1, outside = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x)
      if (pixels[y * 640 + x]) {
        lowest = std::max(lowest, y);
        if (y < 20 || y >= 460 || x < 120 || x >= 520) ++outside;
      }
  EXPECT_EQ(outside, 0) << "lit pixels outside the box";
  EXPECT_GE(lowest, 455) << "the last row reaches the foot of the box";
  const uint8_t line = pixels[455 * 640 + 300];
  EXPECT_NE(line, 0) << "the 39th row's line at 20 + 38 x 11 + 17";
  EXPECT_EQ(pixels[455 * 640 + 121], line) << "across the box";
  EXPECT_EQ(pixels[37 * 640 + 300], line) << "the first row's line";
  EXPECT_NE(pixels[36 * 640 + 300], line);
  ovl_KeyHelpSource = {};
  g_rows = 5;
  level_Fonts[LEVEL_FONT_ARIAL] = saved_font;
  gfx_Context = saved_context;
  disp_ScreenView = saved_view;
  draw_SetCurrentView(&disp_ScreenView);
}

}  // namespace
