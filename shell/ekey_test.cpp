// The keyboard device: key states, auto-repeat and the watchdogs.
#include "shell/ekey.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_keyboard.h"
#include "platform/plat_win.h"

namespace {

// Feeds hand-made key messages to the device and checks the state tables and the watchdog calls. A
// watchdog is a plain function without a context argument, so the calls are gathered in globals,
// which each test using them clears first. The watchdog list outlives a test too, so the tests
// remove what they add.
std::vector<std::pair<uint32_t, int32_t>> g_calls;
void watch(uint32_t vk, int32_t down) { g_calls.emplace_back(vk, down); }

TEST(EkeyTest, HeldKeyCallsTheWatchdogOnceEachWay) {
  ekey_Init();
  g_calls.clear();
  _EKEY_WATCHDOG* dog = ekey_AddWatchdog(watch);
  ASSERT_NE(dog, nullptr);
  ekey_OnKeyDown('W', 1);
  // Ending the tick clears the first press, so a pressed value of 0 below shows that the repeats
  // set none.
  ekey_EndFrame();
  for (int i = 0; i < 5; ++i) ekey_OnKeyDown('W', KF_PREVDOWN | 1);  // auto-repeat
  EXPECT_EQ(ekey_State.down['W'], 1);
  EXPECT_EQ(ekey_State.pressed['W'], 0);
  ekey_OnKeyUp('W', KF_PREVDOWN | KF_UP);
  EXPECT_EQ(ekey_State.down['W'], 0);
  EXPECT_EQ(ekey_State.released['W'], 1);
  // One call down and one up; the five repeats add nothing.
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0], std::make_pair(uint32_t{'W'}, 1));
  EXPECT_EQ(g_calls[1], std::make_pair(uint32_t{'W'}, 0));
  ekey_RemoveWatchdog(dog);
  ekey_OnKeyDown('W', 1);
  EXPECT_EQ(g_calls.size(), 2u);
}

std::vector<int> g_order;
void first(uint32_t, int32_t) { g_order.push_back(1); }
void second(uint32_t, int32_t) { g_order.push_back(2); }

TEST(EkeyTest, WatchdogsRunInRegistrationOrderAndSurviveReset) {
  g_order.clear();
  // Counts are compared with this starting value, so watchdogs registered elsewhere do not matter.
  int32_t before = ekey_WatchdogCount();
  EXPECT_EQ(ekey_AddWatchdog(nullptr), nullptr);
  _EKEY_WATCHDOG* a = ekey_AddWatchdog(first);
  _EKEY_WATCHDOG* b = ekey_AddWatchdog(second);
  EXPECT_EQ(ekey_WatchdogCount(), before + 2);
  ekey_Reset();
  // Key data of 0 lacks KF_PREVDOWN and so counts as a first press.
  ekey_OnKeyDown(VK_SPACE, 0);
  EXPECT_EQ(g_order, (std::vector<int>{1, 2}));
  ekey_RemoveWatchdog(a);
  ekey_RemoveWatchdog(b);
  ekey_RemoveWatchdog(nullptr);
  EXPECT_EQ(ekey_WatchdogCount(), before);
}

TEST(EkeyTest, NumLockKeepsTheRequestedState) {
  ekey_SetNumLock(1);
  EXPECT_EQ(ekey_Locks.num, 1);
  ekey_SetNumLock(0);
  EXPECT_EQ(ekey_Locks.num, 0);
  plat_ClearNumLockRequest();
}

}  // namespace
