// Desktop events of the window as its messages: the close button, focus, characters and mouse.
#include "platform/plat_window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"

namespace {

intptr_t quiet_proc(PLAT_HWND, uint32_t, uintptr_t, intptr_t) { return 0; }

class PlatWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat_Init());
    plat_RegisterClass("WINTEST", quiet_proc);
    window_ = plat_CreateWindow("WINTEST", "events", 0, 0, 64, 64);
    ASSERT_NE(window_, nullptr);
    plat_ShowWindow(window_, SW_SHOW);
    Drain();
  }
  void TearDown() override { plat_DestroyWindow(window_); }
  std::vector<PLAT_MSG> Drain() {
    std::vector<PLAT_MSG> out;
    PLAT_MSG m;
    while (plat_PeekMessage(&m, 0, 0, true)) out.push_back(m);
    return out;
  }
  uint32_t Id() { return SDL_GetWindowID(plat_internal_SdlWindow(window_)); }
  PLAT_HWND window_ = nullptr;
};

TEST_F(PlatWindowTest, CloseButtonBecomesTheSystemCloseCommand) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = Id();
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].window, window_);
  EXPECT_EQ(msgs[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(msgs[0].wParam, SC_CLOSE);
}

TEST_F(PlatWindowTest, FocusChangesComeInTheDesktopsOrder) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = Id();
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  std::vector<uint32_t> got;
  for (const PLAT_MSG& m : Drain()) got.push_back(m.message);
  EXPECT_EQ(got, (std::vector<uint32_t>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_ACTIVATEAPP, WM_ACTIVATE,
                                        WM_SETFOCUS}));
}

TEST_F(PlatWindowTest, TextBecomesLatinOneCharacters) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = Id();
  const char text[] = "a\xC3\xA9\xE2\x82\xAC";  // a, e acute, and a sign beyond Latin-1
  std::memcpy(e.text.text, text, sizeof text);
  SDL_PushEvent(&e);
  std::vector<uintptr_t> chars;
  for (const PLAT_MSG& m : Drain())
    if (m.message == WM_CHAR) chars.push_back(m.wParam);
  EXPECT_EQ(chars, (std::vector<uintptr_t>{'a', 0xE9}));
}

// Characters that the desktop's text input does not give follow their key-down.
TEST_F(PlatWindowTest, ControlKeysTypeTheirCharacters) {
  const struct {
    SDL_Scancode code;
    uint16_t mod;
    uintptr_t character;
  } rows[] = {{SDL_SCANCODE_RETURN, KMOD_NONE, 13}, {SDL_SCANCODE_BACKSPACE, KMOD_NONE, 8},
              {SDL_SCANCODE_ESCAPE, KMOD_NONE, 27}, {SDL_SCANCODE_TAB, KMOD_NONE, 9},
              {SDL_SCANCODE_A, KMOD_LCTRL, 1},      {SDL_SCANCODE_Z, KMOD_RCTRL, 26}};
  for (const auto& row : rows) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = Id();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = row.code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(row.code);
    e.key.keysym.mod = row.mod;
    SDL_PushEvent(&e);
    auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 2u) << row.character;
    EXPECT_EQ(msgs[0].message, WM_KEYDOWN);
    EXPECT_EQ(msgs[1].message, WM_CHAR);
    EXPECT_EQ(msgs[1].wParam, row.character);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    Drain();
  }
}

TEST_F(PlatWindowTest, MouseButtonsCarryTheirMaskAndClientPosition) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = Id();
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.state = SDL_PRESSED;
  e.button.x = 12;
  e.button.y = 34;
  SDL_PushEvent(&e);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_RBUTTONDOWN);
  EXPECT_EQ(msgs[0].wParam & MK_RBUTTON, MK_RBUTTON);
  EXPECT_EQ(plat_LoWordSigned(msgs[0].lParam), 12);
  EXPECT_EQ(plat_HiWordSigned(msgs[0].lParam), 34);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_RBUTTONUP);
  EXPECT_EQ(msgs[0].wParam & MK_RBUTTON, 0u);
}

// A scaled present: mouse positions arrive in pixels of the presented image, clamped to it.
TEST_F(PlatWindowTest, MousePositionsFollowTheScaledPicture) {
  ASSERT_TRUE(plat_VideoOpen(window_));
  std::vector<uint16_t> frame(640 * 480, 0);
  PLAT_PIXEL_FORMAT format{16, 0x7C00, 0x03E0, 0x001F, 0};
  plat_VideoPresentImage(frame.data(), 640, 480, 640 * 2, &format);
  const struct {
    int32_t client_w, client_h, x, y, want_x, want_y;
  } cases[] = {
      {640, 480, 17, 33, 17, 33},                                               // unscaled: client pixels as they are
      {1280, 960, 640, 480, 320, 240},                                          // doubled
      {1280, 960, 1279, 959, 639, 479}, {1000, 480, 180 + 320, 100, 320, 100},  // bars left and right
      {1000, 480, 10, 5, 0, 5},                                                 // on the bar: the image's edge
      {1000, 480, 990, 470, 639, 470},
  };
  for (const auto& c : cases) {
    plat_SetClientSize(window_, c.client_w, c.client_h);
    Drain();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = Id();
    e.motion.x = c.x;
    e.motion.y = c.y;
    SDL_PushEvent(&e);
    bool seen = false;
    for (const PLAT_MSG& m : Drain()) {
      if (m.message != WM_MOUSEMOVE) continue;
      seen = true;
      EXPECT_EQ(plat_LoWordSigned(m.lParam), c.want_x) << c.client_w << " " << c.x;
      EXPECT_EQ(plat_HiWordSigned(m.lParam), c.want_y) << c.client_h << " " << c.y;
    }
    EXPECT_TRUE(seen);
  }
  plat_VideoClose();
}

}  // namespace

// The message wait sleeps until something comes: a wake from another thread (the timer's
// tick), a wake that came after the caller read the count (so it is not lost), a message, or
// a terminal signal, which becomes the close of the close target.
TEST_F(PlatWindowTest, WaitsEndOnWakesMessagesAndSignals) {
  uint32_t wakes = plat_MessageWakeCount();
  plat_WakeMessageWait();
  plat_WaitMessageSince(wakes, -1);  // returns at once: the wake came after the count was read
  std::thread timer([] { plat_WakeMessageWait(); });
  plat_WaitMessageSince(wakes + 1, -1);
  timer.join();
  std::thread poster([this] { plat_PostMessage(window_, WM_PAINT, 0, 0); });
  poster.join();
  plat_WaitMessage(-1);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_PAINT);
  plat_SetCloseTarget(window_);
  std::thread signal_sender([] { kill(getpid(), SIGTERM); });
  signal_sender.join();
  plat_WaitMessage(-1);
  msgs = Drain();
  plat_SetCloseTarget(nullptr);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(msgs[0].wParam, SC_CLOSE);
}

namespace {

// What the watch saw of the desktop's input, played back, gives the same messages again, the
// modifier state and the button included.
std::vector<PLAT_INPUT_EVENT> g_seen_input;
void keep_input(const PLAT_INPUT_EVENT* event) { g_seen_input.push_back(*event); }

TEST_F(PlatWindowTest, RecordedInputPlaysBackAsTheSameMessages) {
  g_seen_input.clear();
  plat_InputSetWatch(keep_input);
  plat_TestKeyEvent(window_, 'S', true);
  plat_TestKeyEvent(window_, 'S', false);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = Id();
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  e.key.keysym.sym = SDLK_a;
  e.key.keysym.mod = KMOD_LCTRL;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  plat_TestMouseEvent(window_, 0, 10, 20);
  plat_TestMouseEvent(window_, 1, 11, 21);
  plat_TestMouseEvent(window_, 2, 12, 22);
  std::vector<PLAT_MSG> first = Drain();
  plat_InputSetWatch(nullptr);
  std::vector<int32_t> kinds;
  for (const PLAT_INPUT_EVENT& in : g_seen_input) kinds.push_back(in.kind);
  EXPECT_EQ(kinds, (std::vector<int32_t>{PLAT_INPUT_KEY_DOWN, PLAT_INPUT_TEXT, PLAT_INPUT_KEY_UP, PLAT_INPUT_KEY_DOWN,
                                         PLAT_INPUT_KEY_UP, PLAT_INPUT_MOUSE_MOVE, PLAT_INPUT_BUTTON_DOWN,
                                         PLAT_INPUT_BUTTON_UP}));
  for (const PLAT_INPUT_EVENT& in : g_seen_input) plat_InputPlay(window_, &in);
  std::vector<PLAT_MSG> again = Drain();
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].message, first[i].message) << i;
    EXPECT_EQ(again[i].wParam, first[i].wParam) << i;
    EXPECT_EQ(again[i].lParam, first[i].lParam) << i;
  }
  bool control_a = false;
  for (const PLAT_MSG& m : again) control_a = control_a || (m.message == WM_CHAR && m.wParam == 1);
  EXPECT_TRUE(control_a) << "the control key held with A";
  // An event of no known kind, or one for a window that has gone, is ignored.
  PLAT_INPUT_EVENT odd{};
  odd.kind = 99;
  plat_InputPlay(window_, &odd);
  plat_InputPlay(nullptr, g_seen_input.data());
  EXPECT_TRUE(Drain().empty());
}

}  // namespace

// In a real window (run under a virtual X server; skipped headless): an image equal to the one shown is not drawn
// again, and when the window is uncovered or activated while no new frame comes (the game pauses while inactive),
// the layer draws the kept frame again over whatever the desktop left there.
TEST_F(PlatWindowTest, AnUncoveredOrActivatedWindowShowsTheKeptFrameAgain) {
  if (plat_IsHeadless()) GTEST_SKIP() << "needs a display (run under a virtual X server)";
  ASSERT_TRUE(plat_VideoOpen(window_));
  const PLAT_PIXEL_FORMAT k32 = {32, 0xFF0000, 0xFF00, 0xFF, 0};
  std::vector<uint32_t> red(64 * 64, 0xFF0000), green(64 * 64, 0x00FF00), screen(64 * 64);
  auto shown = [&] {
    int32_t w = 0, h = 0;
    EXPECT_TRUE(plat_VideoReadScreen(screen.data(), static_cast<int32_t>(screen.size()), &w, &h));
    return w == 64 && h == 64 ? screen[32 * 64 + 32] : 0xFFFFFFFFu;
  };
  plat_VideoPresentImage(red.data(), 64, 64, 64 * 4, &k32);
  const int64_t first = plat_VideoWindowDraws();
  plat_VideoPresentImage(red.data(), 64, 64, 64 * 4, &k32);
  EXPECT_EQ(plat_VideoWindowDraws(), first) << "the same image again";
  plat_VideoPresentImage(green.data(), 64, 64, 64 * 4, &k32);
  EXPECT_EQ(plat_VideoWindowDraws(), first + 1) << "a changed image";
  EXPECT_EQ(shown(), 0x00FF00u);
  for (uint8_t event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
    // What a closed box or another window leaves behind.
    SDL_Renderer* renderer = SDL_GetRenderer(plat_internal_SdlWindow(window_));
    ASSERT_NE(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    ASSERT_EQ(shown(), 0x0000FFu) << "the window is stale";
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = Id();
    if (event == SDL_WINDOWEVENT_FOCUS_GAINED) {
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&e);
    }
    e.window.event = event;
    SDL_PushEvent(&e);
    Drain();
    EXPECT_EQ(shown(), 0x00FF00u) << int{event};
    // The frame the game gives after it is the one the window shows: not drawn again.
    const int64_t draws = plat_VideoWindowDraws();
    plat_VideoPresentImage(green.data(), 64, 64, 64 * 4, &k32);
    EXPECT_EQ(plat_VideoWindowDraws(), draws) << int{event};
  }
  plat_VideoClose();
}
