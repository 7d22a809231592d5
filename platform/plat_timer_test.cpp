// Timer events: regular ticks and stopping.
#include "platform/plat_timer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/plat_win.h"

namespace {

std::atomic<int> g_ticks{0};
void count_tick(uint32_t, uintptr_t) { g_ticks++; }

TEST(PlatTimer, TicksUntilKilled) {
  g_ticks = 0;
  uint32_t id = plat_TimeSetEvent(2, count_tick, 0);
  ASSERT_NE(id, 0u);
  // A loaded machine may start the timer's thread late: wait for the ticks, not a fixed time.
  for (uint32_t start = plat_TimeGetTime(); g_ticks < 5 && plat_TimeGetTime() - start < 3000;) plat_Sleep(5);
  EXPECT_EQ(plat_TimeKillEvent(id), TIMERR_NOERROR);
  int seen = g_ticks;
  EXPECT_GE(seen, 5);
  plat_Sleep(20);
  EXPECT_EQ(g_ticks.load(), seen);
  EXPECT_EQ(plat_TimeKillEvent(id), MMSYSERR_INVALPARAM);
  EXPECT_EQ(plat_TimeSetEvent(0, count_tick, 0), 0u);
}

}  // namespace
