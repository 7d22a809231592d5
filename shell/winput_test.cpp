// The window's key table, the ring of typed keys and the menus' mouse words.
#include "shell/winput.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_mouse.h"
#include "platform/plat_win.h"

namespace {

// Drives the input routines directly with key and mouse values, without a message loop. The state
// under test is global, so SetUp clears it before each test, including the mouse callback.
// Keyboard tests read the table directly and the ring through winput_PopKey; mouse tests record
// the callback's calls in a list.
class WinputTest : public ::testing::Test {
 protected:
  void SetUp() override { winput_ClearAll(); }
};

TEST_F(WinputTest, RightCtrlSetsItsExtendedEntryAndEntry17) {
  // The scan code and repeat count are there as in a real message; only the extended bit affects
  // the result.
  winput_OnKeyDown(VK_CONTROL, KF_EXTENDED | (0x1D << KF_SCAN_SHIFT) | 1);
  EXPECT_EQ(winput_Keys.down[128 + VK_CONTROL], 1);
  EXPECT_EQ(winput_Keys.down[17], 1);
  winput_OnKeyUp(VK_CONTROL, KF_EXTENDED | KF_PREVDOWN | KF_UP);
  EXPECT_EQ(winput_Keys.down[128 + VK_CONTROL], 0);
  EXPECT_EQ(winput_Keys.down[17], 0);
  // An extended arrow key does not touch its non-extended twin's entry.
  winput_OnKeyDown(VK_LEFT, KF_EXTENDED);
  EXPECT_EQ(winput_Keys.down[128 + VK_LEFT], 1);
  EXPECT_EQ(winput_Keys.down[VK_LEFT], 0);
}

TEST_F(WinputTest, KeysCarryModifiersAndTheFollowingCharacter) {
  // The Shift press queues an entry of its own, which has to be popped before 'A'.
  winput_OnKeyDown(VK_SHIFT, 0);
  winput_OnKeyDown('A', 0);
  // Goes into the entry of 'A', the key queued last.
  winput_OnChar('A');
  // Released before CTRL is pressed, so the later entries carry no Shift bit.
  winput_OnKeyUp(VK_SHIFT, KF_UP);
  winput_OnKeyDown(VK_CONTROL, KF_EXTENDED);
  winput_OnKeyDown(VK_HOME, KF_EXTENDED);
  winput_PopKey();  // Shift itself
  EXPECT_EQ(winput_PopKey(), 'A' | ('A' << 8) | (WINPUT_MOD_SHIFT << 16));
  EXPECT_EQ(winput_PopKey(), VK_CONTROL | ((WINPUT_MOD_CTRL | WINPUT_MOD_EXTENDED) << 16));
  // CTRL is still held, and its modifier is found through entry 17 although the key was the
  // extended one.
  EXPECT_EQ(winput_PopKey(), VK_HOME | ((WINPUT_MOD_CTRL | WINPUT_MOD_EXTENDED) << 16));
  EXPECT_EQ(winput_PopKey(), 0u);
}

TEST_F(WinputTest, CharacterWithoutKeyLeavesRingUnchanged) {
  winput_OnChar('x');
  EXPECT_EQ(winput_PopKey(), 0u);
}

TEST_F(WinputTest, FullRingKeepsOrderAndRefusesMore) {
  // Codes run from 0x30 to 0x6F and repeat after 64, which is enough to reveal a wrong order.
  for (uint32_t i = 0; i < 127; ++i) winput_PushKey(0x30 + (i % 64), 0);
  winput_PushKey('Z', 0);  // the 128th is refused: the ring holds 127
  for (uint32_t i = 0; i < 127; ++i) ASSERT_EQ(winput_PopKey(), 0x30 + (i % 64)) << i;
  EXPECT_EQ(winput_PopKey(), 0u);
  // After being emptied it takes keys again, across the wrap.
  winput_PushKey('Q', 0);
  EXPECT_EQ(winput_PopKey(), static_cast<uint32_t>('Q'));
}

TEST_F(WinputTest, LockedRingDropsKeysAndFlushEmpties) {
  // The key pushed while locked is dropped, not held back until the unlock.
  winput_LockKeys(1);
  winput_PushKey('A', 0);
  EXPECT_EQ(winput_PopKey(), 0u);
  winput_LockKeys(0);
  winput_PushKey('B', 0);
  winput_FlushKeys();
  EXPECT_EQ(winput_PopKey(), 0u);
}

// The callback is a plain function pointer that cannot capture, so its calls are collected in a
// global.
std::vector<std::pair<int32_t, uint32_t>> g_events;
void record(int32_t code, uint32_t mask) { g_events.emplace_back(code, mask); }

TEST_F(WinputTest, MouseMessagesSetPositionAndCallTheCallback) {
  g_events.clear();
  winput_SetMouseCallback(record);
  // A negative x checks that the coordinate is read as signed.
  winput_OnMouseMessage(MK_LBUTTON, plat_MakeLParam(-5, 300), WM_LBUTTONDOWN, 1);
  EXPECT_EQ(winput_MouseX, -5);
  EXPECT_EQ(winput_MouseY, 300);
  winput_OnMouseMessage(2, plat_MakeLParam(9, 9), WM_NCRBUTTONUP, 0);  // non-client: no position
  EXPECT_EQ(winput_MouseX, -5);
  EXPECT_EQ(winput_MouseButtons, 2u);
  // Suppression stops the callback but not the words: the move still sets the position, while the
  // list stays at two events.
  winput_SuppressMouseCallback(1);
  winput_OnMouseMessage(0, plat_MakeLParam(1, 2), WM_MOUSEMOVE, 1);
  EXPECT_EQ(winput_MouseX, 1);
  EXPECT_EQ(winput_MouseButtons, 0u);
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0], std::make_pair(WINPUT_EVENT_LDOWN, MK_LBUTTON));
  EXPECT_EQ(g_events[1], std::make_pair(WINPUT_EVENT_RUP, 2u));
}

TEST_F(WinputTest, CursorFullyHiddenAndShownWhateverTheCount) {
  // Raises the display count first, so that a single hide would not be enough.
  plat_ShowCursor(true);
  plat_ShowCursor(true);
  winput_HideCursorFully();
  EXPECT_LT(plat_CursorDisplayCount(), 0);
  // Pushes the count further below zero, so that showing also needs several steps.
  plat_ShowCursor(false);
  plat_ShowCursor(false);
  winput_ShowCursorFully();
  EXPECT_GE(plat_CursorDisplayCount(), 0);
}

}  // namespace
