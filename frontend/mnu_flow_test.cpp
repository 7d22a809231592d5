// Two fixture screens in the screen pattern, driven by mouse and key events through the platform layer:
// a click shows the button's frames, runs its routine 12 ticks later and moves to the other screen through a
// transition; full screen the cursor is on the presented frames and never in the frame buffer.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/mnu_engine.h"
#include "frontend/mnu_test_support.h"
#include "graphics/dd.h"
#include "platform/plat_video.h"
#include "platform/plat_window.h"
#include "shell/screen_chain.h"

namespace {

extern const _SCREEN_DESC kScreenOne, kScreenTwo;

void redraw_one() {
  mnu_WindowsDraw(mnu_Context);
  mnu_TextsDraw(mnu_Context, "WndOne");
  mnu_ImageAreasDraw(mnu_Context);
}
void redraw_two() {
  mnu_WindowsDraw(mnu_Context);
  mnu_TextsDraw(mnu_Context, "WndTwo");
  mnu_ImageAreasDraw(mnu_Context);
}
void enter(const char* window, void (*redraw)(), const char* sound) {
  mnu_ScreenDone = 0;
  mnu_WindowHideAll(mnu_Context);
  mnu_WindowActivate(mnu_Context, window);
  mnu_WindowShow(mnu_Context, window);
  mnu_CursorSelect(mnu_Context, "Cursor1");
  mnu_Update(mnu_Context);
  mnu_TransitionSet(mnu_Context, 2, window, redraw, sound, nullptr);
}
void init_one() { enter("WndOne", redraw_one, "TRANSITION_OUT"); }
void init_two() { enter("WndTwo", redraw_two, "TRANSITION_IN"); }
void draw_one() { mnu_ScreenDraw(redraw_one); }
void draw_two() { mnu_ScreenDraw(redraw_two); }
void go_two(intptr_t) {
  state_SetNext(&kScreenTwo);
  mnu_ScreenDone = 1;
}
void go_one(intptr_t) {
  state_SetNext(&kScreenOne);
  mnu_ScreenDone = 1;
}

const _SCREEN_DESC kScreenOne = {init_one, mnu_ScreenUpdate, draw_one, nullptr, 0};
const _SCREEN_DESC kScreenTwo = {init_two, mnu_ScreenUpdate, draw_two, nullptr, 0};

class MenuFlowTest : public MenuTest {
 protected:
  void SetUp() override {
    Start(0);  // full screen: the software cursor
    plat_ShowWindow(app_State.main_window, SW_SHOW);
    WritePicture("ONE.PCX", 640, 480, 1, [](int32_t, int32_t, int32_t) { return kFixtureBlue; });
    WritePicture("TWO.PCX", 640, 480, 1, [](int32_t, int32_t, int32_t) { return kFixtureGreen; });
    const uint8_t frames[] = {kFixtureGrey, kFixtureAmber, kFixtureRed, kFixtureGrey + 20};
    WritePicture("BTN.PCX", 80, 30, 4, [&](int32_t, int32_t, int32_t f) { return frames[f]; });
    WritePicture("CUR.PCX", 16, 20, 1, [](int32_t, int32_t, int32_t) { return kFixtureGreen + 20; });
    WriteFont("FONT.PCX");
    for (const char* name : {"cbSingle", "cbMulti"}) saved_.push_back(*mnu_CallbackFind(mnu_Context, name));
    mnu_CallbackFind(mnu_Context, "cbSingle")->routine = go_two;
    mnu_CallbackFind(mnu_Context, "cbMulti")->routine = go_one;
    MNUW_FILE file;
    file.sections = {
        {"STRINGS", {Rec("RESOURCE", {"NONE.BIN"}), Rec("STRING", {"Back", "{hot}Back"})}},
        {"IMAGES",
         {Rec("IMAGE", {"BgOne", "ONE.PCX", "0", "1", "0", "0", "0"}),
          Rec("IMAGE", {"BgTwo", "TWO.PCX", "0", "1", "0", "0", "0"}),
          Rec("IMAGE", {"Btn", "BTN.PCX", "0", "4", "0", "0", "0"}),
          Rec("IMAGE", {"CurImage", "CUR.PCX", "0", "1", "0", "0", "1"})}},
        {"SOUNDEVENTS",
         {Rec("SOUNDEVENT", {"TRANSITION_IN", "0", "0", "255", "-1", "0", "0", "0", "1", "3", "0", "0"}),
          Rec("SOUNDEVENT", {"TRANSITION_OUT", "0", "0", "255", "-1", "0", "0", "0", "1", "4", "0", "0"})}},
        {"FONTS", {Rec("FONT", {"Plain", "FONT.PCX"})}},
        {"CURSORS", {Rec("CURSOR", {"Cursor1", "CurImage", "4", "0", "0"})}},
        {"WINDOWS",
         {Rec("WND", {"WndOne", "0", "0", "0", "BgOne", "Plain"}),
          Rec("WND", {"WndTwo", "0", "0", "0", "BgTwo", "Plain"})}},
        {"BUTTONS",
         {Rec("BUTTON", {"WndOne", "Btn", "ToTwo", "0", "200", "200", "NULL", "NULL", "0", "cbSingle"}),
          Rec("BUTTON", {"WndTwo", "Btn", "ToOne", "0", "200", "300", "Back", "Plain", "128", "cbMulti"})}}};
    Load(file);
  }
  void TearDown() override {
    for (const _MNU_CALLBACK& e : saved_) *mnu_CallbackFind(mnu_Context, e.name) = e;
    MenuTest::TearDown();
  }
  // One tick of the state loop's fixed-tick pass: update, and when it ends the record the next one's init;
  // then the draw.
  void Step() {
    app_TickCount++;
    if (current_->update()) {
      if (current_->exit) current_->exit();
      current_ = state_Chain.next;
      current_->init();
    }
    current_->draw();
  }
  // What the last present showed at (x, y), and the frame buffer's pixel there, as red, green, blue.
  static uint32_t Shown(int32_t x, int32_t y) {
    std::vector<uint32_t> frame(640 * 480);
    int32_t w = 0, h = 0;
    if (!plat_VideoLastFrame(frame.data(), 640 * 480, &w, &h) || w != 640) return 0xFFFFFFFF;
    return frame[static_cast<size_t>(y) * 640 + x];
  }
  static uint32_t Rgb(uint16_t pixel) {
    uint32_t r, g, b, a;
    dd_GetChannelMasks(&r, &g, &b, &a);
    auto channel = [pixel](uint32_t mask) {
      int shift = __builtin_ctz(mask);
      uint32_t max = mask >> shift, v = (pixel & mask) >> shift;
      return (v * 255u + max / 2) / max;
    };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
  }
  static uint32_t Frame(int32_t frame) {
    _MNU_IMAGE* image = mnu_ImageFind(mnu_Context, "Btn");
    return Rgb(image->display[frame * 80 * 30]);
  }
  const _SCREEN_DESC* current_ = &kScreenOne;
  std::vector<_MNU_CALLBACK> saved_;
};

TEST_F(MenuFlowTest, AClickPressesRunsTwelveTicksLaterAndMovesThroughATransition) {
  state_ClearChain();
  current_->init();
  EXPECT_EQ(mnu_SoundRequest.keys[1], 4);  // the entry transition's sound
  for (int32_t i = 0; i < 17 && mnu_Transition.running; ++i) Step();
  ASSERT_FALSE(mnu_Transition.running);
  Step();
  EXPECT_EQ(Shown(270, 220), Frame(0));
  uint32_t blue = Rgb(mnu_ImageFind(mnu_Context, "BgOne")->display[0]);
  EXPECT_EQ(Shown(50, 50), blue);

  plat_TestMouseEvent(app_State.main_window, 0, 210, 205);
  Step();
  EXPECT_EQ(Shown(270, 220), Frame(1));  // hover
  uint32_t cursor = Rgb(mnu_ImageFind(mnu_Context, "CurImage")->display[0]);
  EXPECT_EQ(Shown(215, 215), cursor);         // the cursor on the presented frame
  EXPECT_EQ(Rgb(Pixel(215, 215)), Frame(1));  // and not in the frame buffer

  plat_TestMouseEvent(app_State.main_window, 1, 210, 205);
  int32_t ticks = 0;
  while (current_ == &kScreenOne && ticks < 30) {
    Step();
    if (ticks == 0) {
      EXPECT_EQ(Shown(270, 220), Frame(2));  // pressed
      // Released during the countdown: the press still runs.
      plat_TestMouseEvent(app_State.main_window, 2, 210, 205);
    }
    ++ticks;
  }
  EXPECT_EQ(ticks, 13);  // the routine at the 12th tick, the screen ends on the next
  ASSERT_EQ(current_, &kScreenTwo);
  EXPECT_TRUE(mnu_Transition.running);
  EXPECT_EQ(mnu_SoundRequest.keys[1], 3);
  for (int32_t i = 0; i < 17 && mnu_Transition.running; ++i) Step();
  Step();
  uint32_t green = Rgb(mnu_ImageFind(mnu_Context, "BgTwo")->display[0]);
  EXPECT_EQ(Shown(50, 50), green);
  EXPECT_EQ(Shown(270, 320), Frame(0));

  // The hot key of "Back" goes to the first screen again.
  plat_TestLetterKey(app_State.main_window, 'b');
  for (int32_t i = 0; i < 20 && current_ == &kScreenTwo; ++i) Step();
  EXPECT_EQ(current_, &kScreenOne);
}

}  // namespace
