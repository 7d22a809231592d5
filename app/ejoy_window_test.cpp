// The joystick test window over scripted sticks: every device shown, drawn with the debug font.
#include "app/ejoy_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/dbgdraw.h"
#include "platform/plat_joystick.h"
#include "platform/plat_video.h"
#include "shell/ejoy.h"
#include "shell/ejoy_test_support.h"
#include "shell/evp.h"

namespace {

class EjoyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_JoyFakeClear();
    ejoy_State.enabled = 1;
  }
  void TearDown() override {
    ejoy_FreeDevices();
    plat_JoyFakeClear();
  }
  PLAT_JOYFAKE* Stick(uint32_t caps) { return testkit_Stick(caps); }
};

TEST_F(EjoyWindowTest, TestWindowShowsEveryDeviceAndCloses) {
  PLAT_JOYFAKE* f = Stick(0);
  f->position.x = 0x1234;
  EXPECT_EQ(ejoy_RunTestWindow(2), 0);
  // The lines are gone with the window; the devices were polled and formatted.
  EXPECT_EQ(ejoy_StatusLineCount(), 0);
  ASSERT_NE(ejoy_FirstDevice(), nullptr);
  EXPECT_EQ(ejoy_FirstDevice()->x, 0x1234u);
}

// The test window draws every device's status with the debug font: the first row's cells
// match the same text drawn into a memory viewport, the text wraps onto further rows, the
// second device follows, the buttons carry labels, and the caller's viewport is back.
TEST_F(EjoyWindowTest, TestWindowDrawsTheStatusText) {
  PLAT_JOYFAKE* f = Stick(JOYCAPS_HASZ);
  f->position.x = 0x1234;
  plat_JoyFakeInstall(1)->caps_result = JOYERR_NOCANDO;
  _EVP caller = {};
  caller.width = 123;
  evp_Current = caller;
  testing::internal::CaptureStdout();
  ASSERT_EQ(ejoy_RunTestWindow(2), 0);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(evp_Current.width, 123);
  EXPECT_EQ(evp_Current.pixels, nullptr);

  std::vector<uint32_t> frame(640 * 480);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(plat_VideoLastFrame(frame.data(), static_cast<int32_t>(frame.size()), &w, &h));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  auto at = [&](int32_t x, int32_t y) { return frame[static_cast<size_t>(y * w + x)]; };
  const uint32_t background = at(639, 479);
  auto ink_in = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) n += at(x, y) != background;
    return n;
  };

  // Headless the window cannot be seen, so the lines also go to standard output.
  char text[256];
  ejoy_FormatStatus(ejoy_FirstDevice(), text, sizeof(text));
  EXPECT_NE(printed.find(text), std::string::npos);
  ASSERT_GT(std::strlen(text), 78u);  // more than a row of the window holds

  // The first 40 characters, drawn alone into a memory viewport at the same place.
  std::vector<uint16_t> reference(640 * 480, 0);
  _EVP* vp = evp_Create(640, 480, 2, 1280);
  ASSERT_NE(vp, nullptr);
  evp_AttachBuffer(vp, reinterpret_cast<uint8_t*>(reference.data()));
  evp_SetCurrent(vp);
  draw_DebugText(5, 50, std::string(text, 40).c_str(), 0xFFFF);
  evp_SetCurrent(nullptr);
  evp_Destroy(vp);
  int32_t mismatches = 0, inked = 0;
  for (int32_t y = 50; y < 58; ++y)
    for (int32_t x = 5; x < 5 + 40 * 8; ++x) {
      bool ink = reference[static_cast<size_t>(y * 640 + x)] != 0;
      inked += ink;
      mismatches += ink ? at(x, y) != 0 : at(x, y) != background;
    }
  EXPECT_GT(inked, 200);
  EXPECT_EQ(mismatches, 0);
  // The rest wraps onto the second row; the second device's block follows with its error.
  EXPECT_GT(ink_in(5, 60, 635, 68), 50);
  EXPECT_GT(ink_in(5, 80, 635, 88), 50);
  EXPECT_EQ(ink_in(0, 470, 640, 480), 0);
  // Both buttons have a border and a label inside it.
  EXPECT_GT(ink_in(140, 20, 180, 36), 20);
  EXPECT_GT(ink_in(440, 20, 480, 36), 20);
  EXPECT_EQ(ink_in(0, 0, 10, 10), 0);
}

}  // namespace
