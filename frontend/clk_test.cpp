// Click regions: the newest region under the pointer takes the event, disabled ones are passed over,
// entering comes before leaving, and a held button repeats once per interval.
#include "frontend/clk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/clock.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "shell/winput.h"

namespace {

std::vector<std::string> g_log;

void note(_CLICK_REGION* region, intptr_t argument) {
  (void)region;
  g_log.push_back(reinterpret_cast<const char*>(argument));
}

class ClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    mark_ = mem_Alloc(0, 4, 0, "click test");
    clk_PanelReset(&clk_Panel);
    winput_ClearAll();  // the mouse words at (0, 0), wherever an earlier test left the pointer
    g_log.clear();
  }
  void TearDown() override {
    clk_PanelReset(&clk_Panel);
    mem_ReleaseFrom(mark_);
  }
  static _CLICK_REGION* Region(int32_t l, int32_t t, int32_t r, int32_t b, const char* name) {
    _CLICK_REGION* region = clk_RegionAdd(&clk_Panel, l, t, r, b, 0);
    clk_HandlerAdd(region, CLK_LEFT_UP | CLK_LEFT_DOWN | CLK_ENTER | CLK_LEAVE, note, reinterpret_cast<intptr_t>(name));
    return region;
  }
  void* mark_ = nullptr;
};

TEST_F(ClickTest, TheNewestEnabledRegionTakesTheEventAndEnteringComesFirst) {
  Region(0, 0, 639, 479, "root");
  _CLICK_REGION* a = Region(10, 10, 50, 50, "A");
  Region(40, 40, 90, 90, "B");
  EXPECT_TRUE(clk_HitTest(&clk_Panel, CLK_LEFT_UP, 20, 20));
  EXPECT_EQ(g_log, (std::vector<std::string>{"A", "A"}));  // entered, then the event
  g_log.clear();
  clk_HitTest(&clk_Panel, CLK_LEFT_UP, 45, 45);  // both overlap: the newer one
  EXPECT_EQ(g_log, (std::vector<std::string>{"B", "A", "B"}));
  g_log.clear();
  clk_RegionDisable(a);
  clk_HitTest(&clk_Panel, CLK_LEFT_UP, 20, 20);  // A disabled: the root below it
  EXPECT_EQ(g_log, (std::vector<std::string>{"root", "B", "root"}));
  // Removing the hovered region forgets it: the next hit enters again.
  g_log.clear();
  clk_RegionRemove(&clk_Panel, clk_Panel.hovered);
  clk_HitTest(&clk_Panel, CLK_MOVE, 45, 45);
  EXPECT_EQ(g_log, (std::vector<std::string>{"B"}));
  EXPECT_EQ(clk_Panel.region_count, 2);
}

TEST_F(ClickTest, ANinthHandlerIsIgnored) {
  _CLICK_REGION* r = clk_RegionAdd(&clk_Panel, 0, 0, 9, 9, 0);
  for (int32_t i = 0; i < 9; ++i) clk_HandlerAdd(r, CLK_LEFT_UP, note, reinterpret_cast<intptr_t>("h"));
  EXPECT_EQ(r->handler_count, CLK_HANDLERS);
  clk_HitTest(&clk_Panel, CLK_LEFT_UP, 5, 5);
  EXPECT_EQ(g_log.size(), 8u);
}

TEST_F(ClickTest, AHeldButtonRepeatsOncePerInterval) {
  Region(0, 0, 99, 99, "R");
  app_TickCount = 500;
  clk_SetRepeatInterval(&clk_Panel, 1);
  clk_OnMouse(CLK_LEFT_DOWN, 1);  // at the mouse words' position (0, 0)
  g_log.clear();
  for (int32_t tick = 0; tick < 5; ++tick) {
    app_TickCount++;
    clk_RepeatTick(&clk_Panel);
  }
  EXPECT_EQ(g_log.size(), 5u);
  clk_OnMouse(CLK_LEFT_UP, 0);
  g_log.clear();
  app_TickCount++;
  clk_RepeatTick(&clk_Panel);
  EXPECT_TRUE(g_log.empty());
}

}  // namespace
