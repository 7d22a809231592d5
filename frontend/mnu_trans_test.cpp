// Transitions and the software cursor: the threshold maps of the kinds, the reveal's ticks, and the cursor
// on presented frames only, clamped inside the screen and animated by its ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frontend/mnu_engine.h"
#include "frontend/mnu_test_support.h"
#include "graphics/dd.h"
#include "platform/plat_mouse.h"
#include "platform/plat_video.h"

namespace {

constexpr int32_t kW = 640, kH = 480;

std::vector<uint16_t> Map(int32_t kind) {
  std::vector<uint16_t> t(static_cast<size_t>(kW) * kH, 0xFFFF);
  mnu_TransBuildMap(t.data(), kW, kH, kind, &mnu_MainShape);
  return t;
}
// The level at which a pixel of threshold t is revealed: t >= 255 - level.
int32_t RevealLevel(uint16_t t) { return std::max(0, 255 - static_cast<int32_t>(t)); }

TEST(MenuTransitionMapTest, TheKindsRevealWhereAndWhenTheirPatternsSay) {
  std::vector<uint16_t> ring = Map(2);
  for (int32_t corner : {0, kW - 1, (kH - 1) * kW, kH * kW - 1}) {
    int32_t level = RevealLevel(ring[corner]);
    EXPECT_GE(level, 126);
    EXPECT_LE(level, 189);
  }
  EXPECT_GE(ring[(kH / 2) * kW + kW / 2], 255);  // the centre on the first frame
  std::vector<uint16_t> wipe = Map(4);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x : {kW - 2, kW - 1}) {  // the last pair: v = 96
      EXPECT_LE(wipe[y * kW + x], 96);
      EXPECT_GE(wipe[y * kW + x], 96 - 63);
    }
    EXPECT_GE(wipe[y * kW], 255 - 63);  // the first pair: v = 255
  }
  std::vector<uint16_t> right = Map(5);
  EXPECT_GE(*std::max_element(right.end() - 2, right.end()), 192);
  EXPECT_LE(*std::max_element(right.begin(), right.end()), 192 + 63);
  std::vector<uint16_t> shape = Map(6);
  EXPECT_EQ(shape[0], 0);
  EXPECT_GE(shape[(kH / 2 - 20) * kW + kW / 2], 251);  // inside the main shape, near the centre
  for (int32_t kind : {1, 3, 5}) EXPECT_EQ(Map(kind), Map(kind)) << kind;
}

// Fills the screen with one colour: the new screen of the reveal.
void fill_new_screen() {
  auto* p = reinterpret_cast<uint16_t*>(disp_ScreenView.pixels);
  for (int32_t y = 0; y < disp_ScreenView.height; ++y)
    std::fill(p + y * disp_ScreenView.pitch / 2, p + y * disp_ScreenView.pitch / 2 + disp_ScreenView.width, 0x1234);
}

class MenuTransitionTest : public MenuTest {};

TEST_F(MenuTransitionTest, TheRevealEndsAtTickSixteenAndTheTransitionAtSeventeen) {
  WriteMenu("t.mnu", {{{"WINDOWS", {Rec("WND", {"WndT", "0", "0", "0"})}}}});
  mnu_ResourceLoad("t.mnu", mnu_Context);
  ClearScreen();
  mnu_TransitionSet(mnu_Context, 1, "WndT", fill_new_screen, "", nullptr);
  ASSERT_TRUE(mnu_Transition.running);
  EXPECT_EQ(Pixel(5, 5), 0);  // the old picture stays until the reveal
  auto revealed = [] {
    int32_t n = 0;
    for (int32_t y = 0; y < kH; y += 4)
      for (int32_t x = 0; x < kW; x += 4) n += Pixel(x, y) == 0x1234;
    return n;
  };
  int32_t last = 0;
  for (int32_t tick = 1; tick <= 15; ++tick) {
    Tick();
    mnu_TransitionStep();
    int32_t now = revealed();
    EXPECT_GE(now, last);  // monotonic
    last = now;
  }
  EXPECT_LT(last, (kW / 4) * (kH / 4));
  EXPECT_FALSE(mnu_Transition.done);
  Tick();  // 16: level 255, the whole window invalidated
  mnu_TransitionStep();
  EXPECT_EQ(revealed(), (kW / 4) * (kH / 4));
  EXPECT_TRUE(mnu_Transition.done);
  EXPECT_TRUE(mnu_WindowFind(mnu_Context, "WndT")->flags & MNU_WND_INVALID);
  EXPECT_TRUE(mnu_Transition.running);
  Tick();  // 17: over
  EXPECT_FALSE(mnu_Transition.running);
  EXPECT_EQ(mnu_Transition.new_page, nullptr);
}

class MenuCursorTest : public MenuTest {
 protected:
  void SetUp() override {}
  void Begin(int32_t windowed) {
    Start(windowed);
    WritePicture("CUR.PCX", 16, 20, 4, [](int32_t x, int32_t y, int32_t f) {
      return x + y < 3 ? 0 : static_cast<uint8_t>(kFixtureAmber + f);  // a transparent corner
    });
    WriteMenu("c.mnu", {{{"IMAGES", {Rec("IMAGE", {"CurImage", "CUR.PCX", "0", "4", "0", "0", "1"})}},
                         {"CURSORS", {Rec("CURSOR", {"Cursor1", "CurImage", "2", "0", "0"})}}}});
    mnu_ResourceLoad("c.mnu", mnu_Context);
  }
};

TEST_F(MenuCursorTest, FullScreenTheCursorIsOnPresentedFramesOnlyAndStaysInside) {
  Begin(0);
  ASSERT_TRUE(mnu_CursorSelect(mnu_Context, "Cursor1"));
  EXPECT_TRUE(mnu_Cursor.active && mnu_Cursor.draw);
  EXPECT_LT(plat_CursorDisplayCount(), 0);  // the system cursor hidden
  Mouse(639, 479, false);
  Tick();
  ClearScreen();
  disp_Flip();
  std::vector<uint32_t> shown(kW * kH);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(plat_VideoLastFrame(shown.data(), kW * kH, &w, &h));
  ASSERT_EQ(w, kW);
  EXPECT_EQ(mnu_Cursor.x, kW - 16);
  EXPECT_EQ(mnu_Cursor.y, kH - 20);
  EXPECT_NE(shown[(kH - 1) * kW + kW - 1], 0u);  // the cursor's last pixel, inside the screen
  EXPECT_NE(shown[(kH - 20) * kW + kW - 16 + 8], 0u);
  EXPECT_EQ(shown[(kH - 20) * kW + kW - 16], 0u);  // its transparent corner
  EXPECT_EQ(Pixel(kW - 1, kH - 1), 0);             // never in the frame buffer
  // Four frames at 2 ticks a frame: each shows for 3 ticks.
  ASSERT_TRUE(mnu_CursorSelect(mnu_Context, "Cursor1"));
  std::vector<int32_t> frames;
  for (int32_t i = 0; i < 12; ++i) {
    frames.push_back(mnu_Cursor.frame_index);
    Tick();
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}));
}

TEST_F(MenuCursorTest, WindowedTheSystemCursorStaysAndNothingIsDrawn) {
  Begin(1);
  ASSERT_TRUE(mnu_CursorSelect(mnu_Context, "Cursor1"));
  EXPECT_FALSE(mnu_Cursor.draw);
  EXPECT_GE(plat_CursorDisplayCount(), 0);
  EXPECT_FALSE(mnu_CursorSelect(mnu_Context, "NoSuchCursor"));
  EXPECT_EQ(mnu_SoundEventPlay(mnu_Context, "NoSuchEvent"), 0);
}

}  // namespace
