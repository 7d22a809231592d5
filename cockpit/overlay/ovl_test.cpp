// Tests of the timed messages, the HUD Repeater and the page keys.
#include "cockpit/overlay/ovl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "shell/clock.h"
#include "shell/winput.h"

namespace {

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    app_TickCount = 10000;
    ovl_InitPages();
    ovl_ResetState();
    ovl_RepeaterInit();
    msg_Reset();
    winput_ClearAll();
  }
  void TearDown() override {
    ovl_RepeaterFree();
    ovl_ResetState();
  }
  static std::vector<std::string> Shown() {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < msg_Count(); ++i) lines.push_back(msg_Line(i));
    return lines;
  }
};

TEST_F(Messages, FiveMessagesShowTheLastFourUntil400TicksAfterTheNewest) {
  EXPECT_EQ(msg_Expire(), 0);  // nothing shows after a reset
  for (int32_t i = 1; i <= 5; ++i) {
    app_TickCount = 10000 + static_cast<uint32_t>(i);
    msg_Show(("m" + std::to_string(i)).c_str());
  }
  EXPECT_EQ(Shown(), (std::vector<std::string>{"~5m2", "~5m3", "~5m4", "~5m5"}));
  app_TickCount = 10005 + 400;
  EXPECT_EQ(msg_Expire(), 4);
  app_TickCount = 10005 + 401;
  EXPECT_EQ(msg_Expire(), 0);
  EXPECT_TRUE(Shown().empty());
  // The Repeater kept all five.
  EXPECT_EQ(ovl_RepeaterCount(), 5);
  EXPECT_STREQ(ovl_RepeaterLine(0), "~5m1");
}

TEST_F(Messages, LongLinesAreCutAndTheRepeaterKeepsTheLast32) {
  const std::string long_text(200, 'x');
  msg_Show(long_text.c_str());
  EXPECT_EQ(std::string(msg_Line(0)).size(), 127u);
  EXPECT_EQ(std::string(ovl_RepeaterLine(0)).size(), 127u);
  // The Repeater copies at most 127 characters whatever it is given.
  ovl_RepeaterClear();
  ovl_RepeaterAdd(long_text.c_str());
  EXPECT_EQ(std::string(ovl_RepeaterLine(0)), std::string(127, 'x'));
  ovl_RepeaterClear();
  for (int32_t i = 1; i <= 33; ++i) ovl_RepeaterAdd(("line " + std::to_string(i)).c_str());
  EXPECT_EQ(ovl_RepeaterCount(), 32);
  EXPECT_STREQ(ovl_RepeaterLine(0), "line 2");
  EXPECT_STREQ(ovl_RepeaterLine(31), "line 33");
  // Without its block (the client's memory took it) nothing is written.
  ovl_RepeaterFree();
  EXPECT_EQ(ovl_RepeaterAdd("gone"), 0);
  EXPECT_EQ(ovl_RepeaterLine(0), nullptr);
}

TEST_F(Messages, AMessageUnderThePausePageIsQueuedButNotDrawn) {
  std::vector<uint8_t> pixels(320 * 240, 0);
  _SCREEN_VIEW view;
  draw_InitView(&view, pixels.data(), 320, 240, 1);
  draw_SetCurrentView(&view);
  ovl_SelectPage(OVL_PAGE_PAUSE);
  msg_Show("under the pause");
  msg_Draw();
  EXPECT_EQ(msg_LinesDrawn(), 0);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 320 * 240);
  EXPECT_EQ(msg_Count(), 1);
  EXPECT_EQ(ovl_RepeaterCount(), 1);
  ovl_State.current = nullptr;
  msg_Draw();
  EXPECT_EQ(msg_LinesDrawn(), 1);
}

TEST_F(Messages, YClosesTheRepeaterPageAndCtrlYDoesNot) {
  ovl_SelectPage(OVL_PAGE_CHAT);
  ovl_SelectPage(OVL_PAGE_REPEATER);
  winput_OnKeyDown(0x11, 1);
  winput_OnKeyDown('Y', 1);
  winput_OnKeyUp(0x11, 0xC0000001);
  ovl_DeliverKeys();
  EXPECT_EQ(ovl_CurrentPageNumber(), OVL_PAGE_REPEATER);
  winput_OnKeyDown('Y', 1);
  ovl_DeliverKeys();
  EXPECT_EQ(ovl_CurrentPageNumber(), OVL_PAGE_CHAT);
  // Selecting closes the objectives and key help views; a number outside the table changes nothing.
  ovl_State.objectives = ovl_State.key_help = 1;
  ovl_SelectPage(14);
  EXPECT_EQ(ovl_CurrentPageNumber(), OVL_PAGE_CHAT);
  EXPECT_EQ(ovl_State.key_help, 1);
  ovl_SelectPage(OVL_PAGE_DEAD);
  EXPECT_EQ(ovl_State.key_help, 0);
  EXPECT_EQ(ovl_State.objectives, 0);
  // Esc after the player's death opens the abort menu's page.
  winput_OnKeyDown(0x1b, 1);
  ovl_DeliverKeys();
  EXPECT_EQ(ovl_CurrentPageNumber(), OVL_PAGE_POPUP);
}

}  // namespace
