// The input map behind the window procedure: key messages posted through the platform layer and the scripted
// joystick polled by the frame pump reach InputPacket through the frame input step; the per-tick fields of a
// scripted run are compared with an expected dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_run.h"
#include "app/wnd_test_support.h"
#include "cockpit/input/ctrl.h"
#include "cockpit/input/inmap.h"
#include "cockpit/overlay/ovl.h"
#include "cockpit/panels/pit_views.h"
#include "combat/acft.h"
#include "flight/model/plane.h"
#include "flight/view/view.h"
#include "platform/plat_joystick.h"
#include "platform/plat_win.h"
#include "shell/app_profile.h"
#include "shell/ejoy.h"
#include "shell/ejoy_test_support.h"
#include "shell/ekey.h"
#include "shell/settings.h"
#include "shell/testkit_dirs.h"
#include "shell/testkit_files.h"
#include "shell/winput.h"

namespace {

constexpr uint32_t kDown = 0x00000001;
constexpr uint32_t kUp = 0xC0000001;

class InputWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = test_MainWindow();
    test_Pump();
    wnd_ResetState();  // the window words of a new start, whatever an earlier test quit
    ekey_Reset();
    winput_ClearAll();
    app_FillProductProfile();
    app_InstallAircraftCockpits();
    Plane.current_class = acft_ClassZephr;
    view_Hooks = pit_ViewHooks();
    view_AssignSlots();
    ovl_InitPages();
    ovl_ResetState();
    plat_JoyFakeClear();
    stick_ = testkit_Stick(JOYCAPS_HASZ);
    stick_->position.x = stick_->position.y = 0x8000;
    stick_->position.z = 0xFFFF;
    ejoy_State.enabled = 1;
    ejoy_Init();
    settings_Current.joystick_enabled = 1;
    settings_Current.joystick_type = 0;
    settings_Current.throttle = 0;
    ctrl_FlightInputStart(false);
    ASSERT_NE(inmap_Current, nullptr);
  }
  void TearDown() override {
    ctrl_FlightInputEnd();
    ejoy_FreeDevices();
    plat_JoyFakeClear();
    inmap_Inactive = 0;
  }
  void Key(uint32_t vk, bool down) {
    plat_PostMessage(window_, down ? WM_KEYDOWN : WM_KEYUP, vk, static_cast<intptr_t>(down ? kDown : kUp));
  }
  // One tick: the frame pump (messages, then the joystick poll), the key mode and the frame input step.
  void Tick() {
    wnd_PumpFrame();
    ctrl_KeyModeChoose();
    ctrl_FrameInput();
    wnd_EndTickInput();
  }
  static std::string Dump(int32_t tick) {
    const _INPUT_PACKET& p = InputPacket;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%03d flags=%08x event=%d stick=%.3f,%.3f rudder=%.3f throttle=%.4f,%.4f,%.4f look=%.3f,%.3f "
                  "view=%d\n",
                  tick, p.input_flags, p.input_event, p.stick_x, p.stick_y, p.rudder, p.throttle, p.throttle_left,
                  p.throttle_right, p.look_x, p.look_y, requested_kind());
    return line;
  }
  static int32_t requested_kind() {
    for (int32_t k = 0; k < VIEW_KINDS; ++k)
      if (view_RequestedSlot && view_RequestedSlot == view_Slots[k]) return k;
    return -1;
  }
  PLAT_HWND window_ = nullptr;
  PLAT_JOYFAKE* stick_ = nullptr;
  TestFolder folder_;
};

TEST_F(InputWindow, AScriptedRunFillsThePacketTickByTick) {
  std::string dump;
  view_SetRequestedSlot(nullptr);
  for (int32_t tick = 0; tick < 40; ++tick) {
    switch (tick) {
      case 1: Key(0x26, true); break;  // Up held: the stick ramps
      case 22: Key(0x26, false); break;
      case 23: Key('9', true); break;  // cruise
      case 24: Key('9', false); break;
      case 25: Key(0x72, true); break;  // F3: follow view
      case 26:
        Key(0x72, false);
        Key(0x70, true);
        break;  // F1: cockpit view
      case 27: Key(0x70, false); break;
      case 28: Key('Z', true); break;                                   // the cannon held
      case 30: plat_PostMessage(window_, WM_ACTIVATEAPP, 0, 0); break;  // the window loses the focus
      case 32:
        plat_PostMessage(window_, WM_ACTIVATEAPP, 1, 0);
        Key('Z', false);
        break;
      case 33: stick_->position.x = 0xFFFF; break;  // the joystick full right
      case 36:
        stick_->position.x = 0x8000;
        stick_->position.z = 0x0000;
        break;  // centred, throttle forward
      default: break;
    }
    Tick();
    dump += Dump(tick);
    if (tick == 25 || tick == 26) view_SetRequestedSlot(nullptr);
  }
  const std::string expected_path = std::string(ZPH_SOURCE_DIR) + "/app/testdata/input_ticks.txt";
  std::ifstream in(expected_path);
  std::stringstream expected;
  expected << in.rdbuf();
  if (std::getenv("ZPH_WRITE_EXPECTED")) std::ofstream(expected_path) << dump;
  EXPECT_EQ(dump, expected.str());
  // Spot checks of the dump's meaning.
  EXPECT_NE(dump.find("019 flags=00100068 event=0 stick=0.000,-1.000"), std::string::npos);
  EXPECT_NE(dump.find("throttle=0.8500"), std::string::npos);
}

}  // namespace
