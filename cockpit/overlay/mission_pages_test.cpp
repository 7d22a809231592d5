// The in-flight menus and mission pages by their keys: abort, commands, statistics, pause and key help.
#include "cockpit/overlay/mission_pages.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "cockpit/overlay/page_link.h"
#include "combat/goal.h"
#include "combat/missions/goal.h"
#include "graphics/cam.h"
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

}  // namespace
