// Key events of the desktop as key messages: codes, extended bit, auto-repeat, Num Lock.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/plat_keyboard.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"

namespace {

// Feeds SDL key events into the layer and checks the key messages that come out. The fixture gives
// each test a shown window and an emptied queue; its Key helper pushes one event, drains the queue
// and returns the last key message found. The tests then look at the virtual key and the bits of
// lParam. Key state carries over from one Key call to the next, so a test releases what it presses
// where a later check depends on it.
intptr_t quiet_proc(PLAT_HWND, uint32_t, uintptr_t, intptr_t) { return 0; }

class PlatKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat_Init());
    plat_RegisterClass("KEYTEST", quiet_proc);
    window_ = plat_CreateWindow("KEYTEST", "keys", 0, 0, 64, 64);
    ASSERT_NE(window_, nullptr);
    plat_ShowWindow(window_, SW_SHOW);  // the shown window has the keyboard
    PLAT_MSG m;
    // Empties the queue of whatever creating and showing the window has posted, so that the first
    // Key call starts clean.
    while (plat_PeekMessage(&m, 0, 0, true)) {
    }
  }
  void TearDown() override {
    // The requested Num Lock state is a global of the keyboard code, not part of the window;
    // without this a later test in the same process would inherit it.
    plat_ClearNumLockRequest();
    plat_DestroyWindow(window_);
  }
  // Sends one key event and answers the key message it became (message 0: none).
  PLAT_MSG Key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    // The event claims no modifiers, so a keypad result in the Num Lock test cannot come from a
    // KMOD_NUM bit here.
    e.key.keysym.mod = KMOD_NONE;
    SDL_PushEvent(&e);
    PLAT_MSG m{};
    PLAT_MSG got{};
    // Reads on until the queue is empty, so nothing is left over for the next call. If several key
    // messages arrive the last one wins, and got stays zeroed when there is none.
    while (plat_PeekMessage(&m, 0, 0, true)) {
      if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) {
        got = m;
      }
    }
    return got;
  }
  PLAT_HWND window_ = nullptr;
};

TEST_F(PlatKeysTest, ExtendedKeysCarryTheExtendedBit) {
  const struct {
    SDL_Scancode code;
    uint32_t vk;
    bool extended;
  } rows[] = {
      {SDL_SCANCODE_RCTRL, VK_CONTROL, true},
      {SDL_SCANCODE_LCTRL, VK_CONTROL, false},
      {SDL_SCANCODE_RALT, VK_MENU, true},
      {SDL_SCANCODE_KP_ENTER, VK_RETURN, true},
      {SDL_SCANCODE_RETURN, VK_RETURN, false},
      {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, true},
      {SDL_SCANCODE_UP, VK_UP, true},
      {SDL_SCANCODE_PAGEDOWN, VK_NEXT, true},
      {SDL_SCANCODE_INSERT, VK_INSERT, true},
      {SDL_SCANCODE_A, 'A', false},
      {SDL_SCANCODE_BACKSLASH, VK_OEM_5, false},
      {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, false},
  };
  for (const auto& r : rows) {
    PLAT_MSG down = Key(r.code, true);
    // The assertion ends the test at the first key without a message, since the checks below would
    // then only look at a zeroed PLAT_MSG.
    ASSERT_NE(down.message, 0u) << r.vk;
    EXPECT_EQ(down.wParam, r.vk);
    EXPECT_EQ((down.lParam & KF_EXTENDED) != 0, r.extended) << r.vk;
    EXPECT_EQ(down.lParam & KF_PREVDOWN, 0) << r.vk;
    // The release also puts the key up again before the next row, where the previous-state bit is
    // expected to be clear on the press.
    PLAT_MSG up = Key(r.code, false);
    EXPECT_NE(up.lParam & KF_UP, 0) << r.vk;
    EXPECT_NE(up.lParam & KF_PREVDOWN, 0) << r.vk;
  }
}

TEST_F(PlatKeysTest, AutoRepeatCarriesThePreviousStateBit) {
  EXPECT_EQ(Key(SDL_SCANCODE_W, true).lParam & KF_PREVDOWN, 0);
  EXPECT_NE(Key(SDL_SCANCODE_W, true, true).lParam & KF_PREVDOWN, 0);
  Key(SDL_SCANCODE_W, false);
}

TEST_F(PlatKeysTest, KeypadFollowsTheRequestedNumLock) {
  plat_SetNumLock(true);
  EXPECT_TRUE(plat_GetKeyLocks().num);
  EXPECT_EQ(Key(SDL_SCANCODE_KP_8, true).wParam, VK_NUMPAD0 + 8);
  Key(SDL_SCANCODE_KP_8, false);
  // The request goes from 1 to 0 on this press; the release that follows must not toggle it back.
  Key(SDL_SCANCODE_NUMLOCKCLEAR, true);  // the key toggles the kept state
  Key(SDL_SCANCODE_NUMLOCKCLEAR, false);
  EXPECT_FALSE(plat_GetKeyLocks().num);
  PLAT_MSG nav = Key(SDL_SCANCODE_KP_8, true);
  EXPECT_EQ(nav.wParam, VK_UP);
  EXPECT_EQ(nav.lParam & KF_EXTENDED, 0);  // the keypad's arrows are not extended
}

}  // namespace
