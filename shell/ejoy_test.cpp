// Joystick devices over scripted sticks: buttons, dead zones, throttle, hat, status text.
#include "shell/ejoy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/plat_joystick.h"
#include "shell/ejoy_test_support.h"

namespace {

// Runs the joystick code against scripted sticks, so each test sets raw positions and result codes
// and then checks ejoy_State and the watchdog calls. A test installs its stick first, then calls
// Attach, since ejoy_Init only finds devices that exist at that moment. From then on it changes
// the fake's position and calls ejoy_Update once per simulated tick. The watchdog writes its calls
// into g_calls in order, which lets tests check sequence as well as state.
std::vector<std::pair<int32_t, int32_t>> g_calls;
void watch(int32_t button, int32_t down) { g_calls.emplace_back(button, down); }

// The joystick module and the fake sticks are global, so the fixture clears both around each test.
class EjoyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_JoyFakeClear();
    g_calls.clear();
    ejoy_State.enabled = 1;
  }
  void TearDown() override {
    // The watchdog list is not touched by ejoy_FreeDevices, so without this the routine would stay
    // registered for the following tests.
    if (dog_) ejoy_RemoveWatchdog(dog_);
    ejoy_FreeDevices();
    plat_JoyFakeClear();
  }
  PLAT_JOYFAKE* Stick(uint32_t caps) { return testkit_Stick(caps); }
  void Attach() {
    // Also resets buttons, axes and throttle, so each test starts with nothing pressed.
    ejoy_Init();
    dog_ = ejoy_AddWatchdog(watch);
  }
  _EJOY_WATCHDOG* dog_ = nullptr;
};

TEST_F(EjoyTest, StickHeldRightCallsOnceUntilItReturns) {
  PLAT_JOYFAKE* f = Stick(0);
  Attach();
  ASSERT_EQ(ejoy_State.is_attached, 1);
  f->position.x = 0xFFFF;
  // Four polls of the same position must give one press, because ejoy_ButtonDown ignores a button
  // that is already down.
  for (int i = 0; i < 4; ++i) ejoy_Update();
  EXPECT_EQ(ejoy_State.x, 1023);
  f->position.x = 0x8000 + 4096;  // inside the dead zone (not above it)
  ejoy_Update();
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0], std::make_pair(EJOY_X_RIGHT, 1));
  EXPECT_EQ(g_calls[1], std::make_pair(EJOY_X_RIGHT, 0));
}

TEST_F(EjoyTest, FullLeftToFullRightReleasesBeforePressing) {
  PLAT_JOYFAKE* f = Stick(0);
  Attach();
  f->position.x = 0;
  ejoy_Update();
  EXPECT_EQ(ejoy_State.x, -1024);
  // Drops the press from the first move, so only the two calls of the swing across are counted.
  g_calls.clear();
  f->position.x = 0xFFFF;
  ejoy_Update();
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0], std::make_pair(EJOY_X_LEFT, 0));
  EXPECT_EQ(g_calls[1], std::make_pair(EJOY_X_RIGHT, 1));
}

TEST_F(EjoyTest, HatAnglesPickOneDirection) {
  PLAT_JOYFAKE* f = Stick(JOYCAPS_HASPOV);
  Attach();
  struct Row {
    uint32_t pov;
    int32_t button;
  };
  // The angles sit on or next to the limits between directions: 4500 is still forward, 4501 is
  // right, 31501 is forward again.
  const Row rows[] = {{0, EJOY_POV_FORWARD},     {4500, EJOY_POV_FORWARD}, {4501, EJOY_POV_RIGHT},
                      {13501, EJOY_POV_BACK},    {22501, EJOY_POV_LEFT},   {31500, EJOY_POV_LEFT},
                      {31501, EJOY_POV_FORWARD}, {35999, EJOY_POV_FORWARD}};
  for (const Row& row : rows) {
    f->position.pov = row.pov;
    ejoy_Update();
    // Relies on the four hat buttons having consecutive numbers, 11 to 14, and checks that exactly
    // one is down.
    for (int32_t b = EJOY_POV_FORWARD; b <= EJOY_POV_RIGHT; ++b) {
      EXPECT_EQ(ejoy_State.down[b], b == row.button ? 1 : 0) << row.pov << " button " << b;
    }
  }
  f->position.pov = JOY_POVCENTERED;
  ejoy_Update();
  for (int32_t b = EJOY_POV_FORWARD; b <= EJOY_POV_RIGHT; ++b) EXPECT_EQ(ejoy_State.down[b], 0);
}

TEST_F(EjoyTest, ThrottleMovesOnlyPastItsThreshold) {
  PLAT_JOYFAKE* f = Stick(JOYCAPS_HASZ);
  Attach();
  f->position.z = 0x8000;
  // The throttle starts at 0 after the reset, so the first value, 0x8000, counts as a move.
  ejoy_Update();
  EXPECT_EQ(ejoy_State.down[EJOY_THROTTLE], 1);
  EXPECT_EQ(ejoy_State.throttle, 0x8000);
  EXPECT_EQ(ejoy_State.throttle_percent, 50);
  f->position.z = 0x8000 - 256;  // exactly the threshold: not a move
  ejoy_Update();
  EXPECT_EQ(ejoy_State.down[EJOY_THROTTLE], 0);
  // The refused value must not be stored; otherwise the next step would measure 1 instead of 257
  // and be refused too.
  EXPECT_EQ(ejoy_State.throttle, 0x8000);
  f->position.z = 0x8000 - 257;
  ejoy_Update();
  EXPECT_EQ(ejoy_State.down[EJOY_THROTTLE], 1);
  EXPECT_EQ(ejoy_State.throttle, 0x8000 + 257);
}

TEST_F(EjoyTest, StickWithoutZNeverMovesTheThrottle) {
  PLAT_JOYFAKE* f = Stick(0);
  Attach();
  // Covers both ends of the axis and a value between; without the Z capability none may press the
  // button.
  for (uint32_t z : {0u, 0xFFFFu, 0x1234u}) {
    f->position.z = z;
    ejoy_Update();
    EXPECT_EQ(ejoy_State.down[EJOY_THROTTLE], 0);
  }
}

TEST_F(EjoyTest, ButtonsMapToVirtualButtonsAndFailedPollDetaches) {
  PLAT_JOYFAKE* f = Stick(0);
  Attach();
  f->position.buttons = 0x8001;  // buttons 1 and 16
  ejoy_Update();
  EXPECT_EQ(ejoy_State.down[EJOY_BUTTON1], 1);
  EXPECT_EQ(ejoy_State.down[30], 1);
  EXPECT_EQ(ejoy_State.pressed[30], 1);
  ejoy_EndFrame();
  EXPECT_EQ(ejoy_State.pressed[30], 0);
  f->position_result = JOYERR_UNPLUGGED;
  // The failed poll clears caps_read and ejoy_Update resets the state in the same call, so the
  // held button goes up at once.
  ejoy_Update();
  EXPECT_EQ(ejoy_State.down[EJOY_BUTTON1], 0);
  EXPECT_STREQ(ejoy_FirstDevice()->status, "joyGetPosEx() returned JOYERR_UNPLUGGED.");
  f->position_result = JOYERR_NOERROR;
  // The stick answers again, but caps_read stays 0 until the devices are enumerated anew, so it is
  // not polled.
  ejoy_Update();  // stays detached for the run
  EXPECT_EQ(ejoy_State.down[EJOY_BUTTON1], 0);
}

TEST_F(EjoyTest, NoDeviceOrUnreadableCapabilities) {
  // No stick is installed yet, which gives the text for a count of zero.
  ejoy_Init();
  EXPECT_STREQ(ejoy_State.status, "joyGetNumDevs() returned 0.");
  EXPECT_EQ(ejoy_State.attached_id, -1);
  PLAT_JOYFAKE* f = Stick(0);
  f->caps_result = JOYERR_NOCANDO;
  PLAT_JOYFAKE* g = plat_JoyFakeInstall(1);
  // A code without a case of its own, so the text shows the number.
  g->caps_result = 77;
  ejoy_Init();
  EXPECT_EQ(ejoy_State.is_attached, 0);
  // Devices with unreadable capabilities are listed all the same; they are just not attached.
  ASSERT_EQ(ejoy_DeviceCount(), 2);
  EXPECT_STREQ(ejoy_FirstDevice()->status, "joyGetDevCaps() returned JOYERR_NOCANDO.");
  EXPECT_STREQ(ejoy_FirstDevice()->next->status, "joyGetDevCaps() returned 77.");
}

TEST_F(EjoyTest, StatusTextIsExact) {
  char text[256];
  ejoy_FormatStatus(nullptr, text, sizeof(text));
  EXPECT_STREQ(text, "ejoy_info pointer is NULL!");
  PLAT_JOYFAKE* f = Stick(JOYCAPS_HASZ | JOYCAPS_HASPOV);
  // The values are all different, so a swapped field would show in the text. R, U and V are
  // printed although the stick lacks those capabilities.
  f->position = {0, 100, 200, 300, 400, 500, 600, 0x0201 | 0x8000, 9000};
  Attach();
  ejoy_PollAll();
  ejoy_FormatStatus(ejoy_FirstDevice(), text, sizeof(text));
  EXPECT_STREQ(
      text, "0 : \"No error.\"Attached [T...P] 1........A.....G X=100, Y=200, T=300, R=400, POV=9000, U=500, V=600. ");
  // A short buffer is cut and terminated.
  char small[8];
  // Eight bytes hold seven characters and the terminator.
  ejoy_FormatStatus(ejoy_FirstDevice(), small, sizeof(small));
  EXPECT_STREQ(small, "0 : \"No");
}

}  // namespace
