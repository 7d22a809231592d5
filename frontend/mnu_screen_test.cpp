// The screen cycle and the buttons: invalid rectangles drawn once as their union, redraws that climb the
// layers, the done flag, held and hot-key presses, pixel-exact buttons and the pause during a transition.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/mnu_engine.h"
#include "frontend/mnu_test_support.h"
#include "platform/plat_win.h"

namespace {

// The callbacks below are plain functions without access to the fixture, so they report through
// these globals. Each press is stored as its tick, which lets a test check the timing as well as
// the number. SetUp resets them for every test.
std::vector<uint32_t> g_presses;
int32_t g_hook_calls = 0;
int32_t g_accepts = 0;

void count_press(intptr_t) { g_presses.push_back(app_TickCount.load()); }
void finish(intptr_t) { mnu_ScreenDone = 1; }
// The comma operator drops the new count and returns 0 to the caller.
int32_t count_hook() { return ++g_hook_calls, 0; }
void accept(int32_t) { ++g_accepts; }

// Builds three overlapping windows: WndA on layer 1 covers 100..299 by 100..199, WndB on layer 3
// covers 150..249 by 120..169, and WndC on layer 0 covers 0..299 both ways. The tests choose their
// mouse and pixel positions from these numbers.
class MenuScreenTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    WritePicture("BGA.PCX", 200, 100, 1, [](int32_t, int32_t, int32_t) { return kFixtureBlue; });
    WritePicture("BGB.PCX", 100, 50, 1, [](int32_t, int32_t, int32_t) { return kFixtureGrey; });
    WritePicture("BGC.PCX", 300, 300, 1, [](int32_t, int32_t, int32_t) { return kFixtureGreen; });
    // Each frame has one colour of its own.
    const uint8_t frames[] = {kFixtureBlue, kFixtureAmber, kFixtureRed, kFixtureGrey};
    WritePicture("BTN.PCX", 40, 20, 4, [&](int32_t, int32_t, int32_t f) { return frames[f]; });
    // The left 10 columns are colour 0, the transparent part that the pixel-exact test points at.
    WritePicture("EXACT.PCX", 20, 20, 4, [&](int32_t x, int32_t, int32_t f) { return x < 10 ? 0 : frames[f]; });
    for (const char* name : {"cbSingle", "cbMulti", "cbCredits"}) {
      _MNU_CALLBACK* e = mnu_CallbackFind(mnu_Context, name);
      // The entry is copied before its routine is replaced, so TearDown can put the original back.
      saved_.push_back(*e);
      e->routine = count_press;
    }
    MNUW_FILE file;
    // Button positions are relative to the window: "Held" at 10, 10 in WndA covers 110..149 by
    // 110..129 on the screen, so the mouse at 115, 115 hits it. "Once" starts at x 160 and "Exact"
    // at x 220.
    file.sections = {
        {"STRINGS", {Rec("RESOURCE", {"NONE.BIN"}), Rec("STRING", {"Go", "{hot}Go"})}},
        {"IMAGES",
         {Rec("IMAGE", {"BgA", "BGA.PCX", "0", "1", "0", "0", "0"}),
          Rec("IMAGE", {"BgB", "BGB.PCX", "0", "1", "0", "0", "0"}),
          Rec("IMAGE", {"BgC", "BGC.PCX", "0", "1", "0", "0", "0"}),
          Rec("IMAGE", {"Btn", "BTN.PCX", "0", "4", "0", "0", "0"}),
          Rec("IMAGE", {"Exact", "EXACT.PCX", "4", "4", "0", "0", "0"})}},
        {"SOUNDEVENTS", {Rec("SOUNDEVENT", {"Click", "0", "0", "200", "-1", "0", "0", "0", "7", "8", "9", "0"})}},
        {"FONTS", {Rec("FONT", {"Plain", "FONT.PCX"})}},
        {"WINDOWS",
         {Rec("WND", {"WndA", "1", "100", "100", "BgA", "Plain"}), Rec("WND", {"WndB", "3", "150", "120", "BgB"}),
          Rec("WND", {"WndC", "0", "0", "0", "BgC"})}},
        {"BUTTONS",
         {Rec("BUTTON", {"WndA", "Btn", "Held", "0", "10", "10", "NULL", "NULL", "0", "cbSingle"}),
          Rec("BUTTON", {"WndA", "Btn", "Once", "0", "60", "10", "NULL", "NULL", "4096", "cbMulti"}),
          Rec("BUTTON",
              {"WndA", "Btn", "Hot", "0", "10", "50", "Go", "Plain", "128", "cbCredits", "NULL", "NULL", "Click"}),
          Rec("BUTTON", {"WndA", "Exact", "Exact", "0", "120", "10", "NULL", "NULL", "0", "cbSingle"})}}};
    WriteFont("FONT.PCX");
    Load(file);
    mnu_WindowHideAll(mnu_Context);
    for (const char* w : {"WndA", "WndB", "WndC"}) {
      mnu_WindowActivate(mnu_Context, w);
      mnu_WindowShow(mnu_Context, w);
    }
    // Draws what showing the windows left invalid, so each test starts with no redraw pending. The
    // counters are reset only after this.
    Draw();
    g_presses.clear();
    g_hook_calls = 0;
    g_accepts = 0;
  }
  void TearDown() override {
    // The entries are looked up by name in the context, so this comes before the base class takes
    // the menus down.
    for (const _MNU_CALLBACK& e : saved_) *mnu_CallbackFind(mnu_Context, e.name) = e;
    MenuTest::TearDown();
  }
  static _MNU_WINDOW* Window(const char* name) { return mnu_WindowFind(mnu_Context, name); }
  static _MNU_BUTTON* Button(const char* name) { return mnu_ButtonFind(mnu_Context, name); }
  std::vector<_MNU_CALLBACK> saved_;
};

TEST_F(MenuScreenTest, TwoInvalidationsAreDrawnOnceAsTheirUnion) {
  ClearScreen();
  const int32_t first[4] = {0, 0, 10, 10}, second[4] = {50, 50, 60, 60};
  // With 1 as the last argument the change stays in WndA. WndB overlaps the union from x 150, yet
  // the hook count below leaves no room for its blit.
  mnu_Invalidate(mnu_Context, "WndA", first, 1);
  mnu_Invalidate(mnu_Context, "WndA", second, 1);
  _MNU_WINDOW* a = Window("WndA");
  EXPECT_EQ(a->invalid_right, 60);
  EXPECT_EQ(a->invalid_bottom, 60);
  mnu_UpdateHookSet(count_hook);
  Draw();
  EXPECT_EQ(g_hook_calls, 1 + 4);  // the window's blit, then each of its four buttons
  // Must differ from 0, the value of the cleared screen, or the pixel checks below would prove
  // nothing.
  uint16_t blue = mnu_ImageFind(mnu_Context, "BgA")->display[0];
  EXPECT_NE(blue, 0);
  // Row 30 of the window is the first one below "Held", so the background shows here.
  EXPECT_EQ(Pixel(100 + 30, 100 + 30), blue);  // inside the union, outside both rectangles
  EXPECT_EQ(Pixel(100 + 70, 100 + 70), 0);     // outside the union
  EXPECT_FALSE(a->flags & MNU_WND_INVALID);
}

TEST_F(MenuScreenTest, RedrawsClimbTheLayersOnly) {
  // A null rectangle stands for the whole window, and 0 as the last argument lets the change
  // spread to the windows above.
  mnu_Invalidate(mnu_Context, "WndA", nullptr, 0);
  EXPECT_TRUE(Window("WndB")->flags & MNU_WND_INVALID);   // layer 3 over the change
  EXPECT_FALSE(Window("WndC")->flags & MNU_WND_INVALID);  // layer 0 under it
  // WndB's own coordinates: the part of WndA's screen rectangle over it.
  EXPECT_EQ(Window("WndB")->invalid_left, 0);
  EXPECT_EQ(Window("WndB")->invalid_bottom, 50);
  ClearScreen();
  Draw();
  uint16_t grey = mnu_ImageFind(mnu_Context, "BgB")->display[0];
  // This point lies in both windows, just below the button "Once" of WndA.
  EXPECT_EQ(Pixel(160, 130), grey);  // B drawn after A, over it
  // Only WndC covers this point, so it keeps the cleared value.
  EXPECT_EQ(Pixel(10, 10), 0);       // C not redrawn
}

TEST_F(MenuScreenTest, TheScreenUpdateEndsTheTickAfterTheDoneFlag) {
  mnu_CallbackFind(mnu_Context, "cbCredits")->routine = finish;
  mnu_UpdateHookSet(count_hook);
  Key('G', 'g');
  int32_t ticks = 0;
  // The limit of 20 ends the loop if the flag is never raised.
  while (!mnu_ScreenDone && ticks < 20) {
    app_TickCount++;
    EXPECT_EQ(mnu_ScreenUpdate(), 0);
    ++ticks;
  }
  // The key starts a countdown, and the routine that raises the flag runs on the twelfth update.
  // That update still returns 0; only the next one reports the end.
  EXPECT_EQ(ticks, 12);
  int32_t calls = g_hook_calls;
  app_TickCount++;
  EXPECT_EQ(mnu_ScreenUpdate(), 1);
  EXPECT_EQ(g_hook_calls, calls);  // no menu tick on that tick
}

TEST_F(MenuScreenTest, AHeldClickRunsAtTickTwelveThenEverySix) {
  Mouse(115, 115, true);  // over "Held"
  std::vector<int32_t> frames;
  uint32_t start = app_TickCount.load();
  for (int32_t i = 0; i < 30; ++i) {
    Tick();
    frames.push_back(Button("Held")->frame);
  }
  // The first press waits 12 ticks and the repeats come 6 apart, so 30 ticks hold exactly four.
  std::vector<uint32_t> want = {start + 12, start + 18, start + 24, start + 30};
  EXPECT_EQ(g_presses, want);
  EXPECT_EQ(frames[0], 2);  // the pressed frame from the first tick
  // Releasing away from the button lets it return to normal instead of hover.
  Mouse(0, 0, false);
  Tick();
  EXPECT_EQ(Button("Held")->state, MNU_NORMAL);
  // Without repeat: once, however long the button is held.
  g_presses.clear();
  Mouse(165, 115, true);  // over "Once"
  start = app_TickCount.load();
  for (int32_t i = 0; i < 40; ++i) Tick();
  // A repeating button would have run five times in 40 ticks, at 12, 18, 24, 30 and 36.
  EXPECT_EQ(g_presses, std::vector<uint32_t>{start + 12});
  // Released and clicked again: a new press.
  Mouse(165, 115, false);
  Tick();
  Mouse(165, 115, true);
  for (int32_t i = 0; i < 12; ++i) Tick();
  // The list was not cleared in between, so this counts the first press and the new one.
  EXPECT_EQ(g_presses.size(), 2u);
}

TEST_F(MenuScreenTest, AHotKeyPressesTheButtonAndPlaysItsSound) {
  // Cleared so that the values checked below can only come from this press.
  mnu_SoundRequest = _SOUND_REQUEST{};
  Mouse(600, 400, false);  // the pointer elsewhere
  Key('G', 'G');
  Tick();
  EXPECT_EQ(Button("Hot")->state, MNU_PRESSED);
  EXPECT_EQ(mnu_SoundRequest.keys[0], 7);
  EXPECT_EQ(mnu_SoundRequest.keys[2], 9);
  EXPECT_EQ(mnu_SoundRequest.volume, 200);
  Key('G', 'g');  // during the countdown: nothing more
  // With the tick above these make 12, just enough for the press to run.
  for (int32_t i = 0; i < 11; ++i) Tick();
  EXPECT_EQ(g_presses.size(), 1u);
  // Another full countdown shows that the second key was not kept for later.
  for (int32_t i = 0; i < 12; ++i) Tick();
  EXPECT_EQ(g_presses.size(), 1u);
}

TEST_F(MenuScreenTest, APixelExactButtonIgnoresItsTransparentPixels) {
  // Column 3 of the button is in its transparent half, and column 15 further down is in the solid
  // one.
  Mouse(100 + 120 + 3, 115, false);  // over the transparent left half
  Tick();
  EXPECT_EQ(Button("Exact")->frame, 0);
  Mouse(100 + 120 + 15, 115, false);
  Tick();
  EXPECT_EQ(Button("Exact")->frame, 1);
  Mouse(100 + 120 + 3, 115, true);
  // Longer than the 12 ticks a press needs, so an accepted click would have shown up.
  for (int32_t i = 0; i < 15; ++i) Tick();
  EXPECT_TRUE(g_presses.empty());
}

TEST_F(MenuScreenTest, NoKeyReachesButtonsOrHooksWhileTyping) {
  mnu_AcceptHookSet(accept);
  mnu_TypingSet(1);
  Key(VK_RETURN, 13);
  Key('G', 'g');
  for (int32_t i = 0; i < 15; ++i) Tick();
  EXPECT_EQ(g_accepts, 0);
  EXPECT_TRUE(g_presses.empty());
  mnu_TypingSet(0);
  Tick();
  // One tick after typing ends the hook runs, so the Return key had been waiting and was not
  // thrown away.
  EXPECT_EQ(g_accepts, 1);
}

TEST_F(MenuScreenTest, NothingReactsDuringATransition) {
  mnu_TransitionSet(mnu_Context, 2, "WndA", Redraw, "", nullptr);
  // Without a running transition the checks below would say nothing, so the test stops here.
  ASSERT_TRUE(mnu_Transition.running);
  Key('G', 'g');
  Mouse(115, 115, true);
  // Long enough for the transition to end, but no tick follows it, as the next one could already
  // take the waiting key and the held mouse button.
  for (int32_t i = 0; i < 17; ++i) Tick();
  EXPECT_FALSE(mnu_Transition.running);
  EXPECT_EQ(Button("Held")->state, MNU_NORMAL);
  EXPECT_EQ(Button("Hot")->state, MNU_NORMAL);
  EXPECT_NE(winput_PopKey(), 0u);  // the key is still waiting
}

}  // namespace
