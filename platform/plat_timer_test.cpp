// Timer events: regular ticks and stopping.
#include "platform/plat_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/plat_audio.h"
#include "platform/plat_clock.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"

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

// The virtual clock: events in time order at their due times, sleeps and waits moving it, idle
// peeks moving it slowly, the hook, and the hand-driven sound device played for the time passed.
std::string g_order;
void mark_a(uint32_t, uintptr_t) { g_order += "a" + std::to_string(plat_TimeGetTime()) + " "; }
void mark_b(uint32_t, uintptr_t) { g_order += "b" + std::to_string(plat_TimeGetTime()) + " "; }
uint32_t g_hook_calls = 0;

TEST(PlatTimer, TheVirtualClockRunsEventsInTimeOrder) {
  plat_ClockSelectVirtual(true);
  g_order.clear();
  g_hook_calls = 0;
  plat_ClockSetVirtualHook([](uint32_t) { ++g_hook_calls; });
  EXPECT_EQ(plat_TimeGetTime(), 0u);
  uint32_t a = plat_TimeSetEvent(25, mark_a, 0);
  uint32_t b = plat_TimeSetEvent(40, mark_b, 0);
  plat_Sleep(100);
  EXPECT_EQ(g_order, "a25 b40 a50 a75 b80 a100 ");
  EXPECT_EQ(plat_TimeGetTime(), 100u);
  EXPECT_GE(g_hook_calls, 1u);
  // A wait for messages moves the clock to the next event that is due.
  g_order.clear();
  plat_WaitMessage(-1);
  EXPECT_EQ(g_order, "b120 ");
  plat_WaitMessage(-1);
  EXPECT_EQ(g_order, "b120 a125 ");
  plat_TimeKillEvent(a);
  plat_WaitMessage(-1);
  EXPECT_EQ(g_order, "b120 a125 b160 ");
  // Peeks that find nothing move it by a millisecond every 64.
  uint32_t before = plat_TimeGetTime();
  PLAT_MSG m;
  for (int i = 0; i < 128; ++i) plat_PeekMessage(&m, 0, 0, true);
  EXPECT_EQ(plat_TimeGetTime(), before + 2);
  plat_TimeKillEvent(b);
  plat_ClockSetVirtualHook(nullptr);
  plat_ClockSelectVirtual(false);
  EXPECT_FALSE(plat_ClockIsVirtual());
}

TEST(PlatTimer, TheVirtualClockPlaysTheHandDrivenSoundDevice) {
  plat_AudioSelectHandDriven(true);
  plat_ClockSelectVirtual(true);
  const PLAT_LOOP_DEVICE* loop = plat_AudioLoopDevice();
  ASSERT_EQ(loop->create(), 0);
  ASSERT_EQ(loop->create_buffer(), 0);
  int ticks = 0;
  static int* seen = &ticks;
  ASSERT_NE(loop->start_timer(
                100, [](uint32_t, uintptr_t) { ++*seen; }, 0),
            0u);
  ASSERT_EQ(loop->play(), 0);
  uint64_t start = plat_AudioHandPlayedTotal();
  plat_ClockAdvance(1000);
  EXPECT_EQ(plat_AudioHandPlayedTotal() - start, 22050u * PLAT_AUDIO_FRAME_BYTES) << "a second of frames";
  EXPECT_EQ(ticks, 10) << "the refill every 100 ms";
  loop->release();
  plat_ClockSelectVirtual(false);
  plat_AudioSelectHandDriven(false);
}

// On the virtual clock the local time is a fixed day that the virtual time moves on, so that a
// run shows the same date whenever it runs.
TEST(PlatTimer, TheVirtualClockGivesAFixedDayThatItsTimeMovesOn) {
  plat_ClockSelectVirtual(true);
  PLAT_LOCAL_TIME t{};
  ASSERT_TRUE(plat_LocalTime(&t));
  EXPECT_EQ(t.year, 1999);
  EXPECT_EQ(t.month, 7);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.weekday, 4);
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  plat_Sleep(61500);
  ASSERT_TRUE(plat_LocalTime(&t));
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.second, 1);
  plat_ClockSelectVirtual(false);
}

}  // namespace
