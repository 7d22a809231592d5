// The cockpit's live panels end to end: the whole program in a copy of the demo installation on the virtual clock,
// into the first quick mission and its cockpit view; the panel pictures are read back as the instruments move, a
// failed system lights its lamp and sounds its cue on the warning channel, and a panel view shows the cockpit alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/state.h"
#include "cockpit/panels/avion.h"
#include "cockpit/panels/pit_panels.h"
#include "cockpit/pit.h"
#include "flight/model/fm.h"
#include "flight/model/player.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "frontend/mnu.h"
#include "platform/plat_clock.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "sound/snd_request.h"
#include "sound/snd_samp.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"
#include "world/pak.h"

namespace {

constexpr uint32_t kF1 = 0x70;

// A copy of one panel's picture as the running program painted it.
std::vector<uint8_t> panel(int32_t n) {
  int32_t w = 0, h = 0;
  const uint8_t* p = pit_PanelPicture(n, &w, &h);
  return p ? std::vector<uint8_t>(p, p + size_t(w) * h) : std::vector<uint8_t>{};
}

struct Seen {
  std::vector<uint8_t> altimeter[2], throttles[2], lamps[2];
  int32_t altimeter_angle[2] = {}, throttle_y[2] = {};
  int32_t minute_angle = -1, expected_minute_angle = -2;
  uint32_t cockpit_flags = 0;
  int32_t lamp_lit = 0;
  uint16_t cue_keys[3] = {};
  int32_t cue_channel = -1, channel_busy = 0;
  uint8_t display_alert = 0;
  uint32_t panel_flags = 0;
  int32_t panel_number = 0;
  uint8_t outside_view = 1;
  int32_t panel_frames = 0;
  std::vector<uint32_t> frame;
  int32_t frame_w = 0, frame_h = 0;
};
Seen g;
bool g_window = false;

void keep_frame() {
  g.frame.resize(1024 * 768);
  if (!plat_VideoLastFrame(g.frame.data(), int32_t(g.frame.size()), &g.frame_w, &g.frame_h)) g.frame_w = g.frame_h = 0;
}

void look_on_the_runway() {
  g.cockpit_flags = view_Flags;
  g.altimeter[0] = panel(6);
  g.altimeter_angle[0] = Avion_Art.needles[AVION_N_ALT_LONG].angle;
  g.throttles[0] = panel(12);
  g.throttle_y[0] = Avion_Art.needles[AVION_N_THROTTLE_LEFT].centre_y;
  g.lamps[0] = panel(17);
  keep_frame();
}

void look_in_the_climb() {
  g.altimeter[1] = panel(6);
  g.altimeter_angle[1] = Avion_Art.needles[AVION_N_ALT_LONG].angle;
  g.throttles[1] = panel(12);
  g.throttle_y[1] = Avion_Art.needles[AVION_N_THROTTLE_LEFT].centre_y;
  g.minute_angle = Avion_Art.needles[AVION_N_MINUTE].angle;
  PLAT_LOCAL_TIME t{};
  if (plat_LocalTime(&t)) g.expected_minute_angle = int32_t(float(t.minute) * 559240.5625f);
  snd_ClearLastRequest();
  player_FailSystemC(9);  // the HUD: lamp 9, alert 6
}

void look_after_the_failure() {
  g.lamps[1] = panel(17);
  const _SOUND_REQUEST& r = snd_LastRequest();
  for (int32_t i = 0; i < 3; ++i) g.cue_keys[i] = r.keys[i];
  g.cue_channel = r.channel;
  g.display_alert = uint8_t(Avion_Warnings.display_alert);
}

void watch_the_warning_channel() {
  if (snd_ChannelActive(14)) ++g.channel_busy;
  if (view_Flags & VIEW_PANEL) ++g.panel_frames;
}

// What CAMERA_AVION_HORIZON asks for (the keypad's keys reach the game as their second meaning without the
// number lock).
void select_the_horizon_panel() { view_SetRequestedSlot(view_Slots[VIEW_KIND_AVION_HORIZON]); }

void look_at_the_panel_view() {
  g.panel_flags = view_Flags;
  g.panel_number = view_PanelNumber;
  g.outside_view = frame_OutsideView;
}

class CockpitPanels : public DemoCopy {
 protected:
  void SetUp() override {
    DemoCopy::SetUp();
    g = Seen{};
  }
  void TearDown() override {
    g_window = false;
    DemoCopy::TearDown();
  }
  void fly() {
    const _SCREEN_DESC* flight = &client_HostMode;
    run_.path = {
        {&mnu_MainMenu, 40, {VK_ESCAPE}},
        {&mnu_MainMenu, 200, {'S'}},
        {&mnu_QuickMisScreen, 80, {VK_RETURN}},
        {&mnu_MisBriefScreen, 80, {VK_RETURN}},
        {flight, 120, {kF1, '7'}},
        {flight, 80, {VK_BACK}, 0, 0, look_on_the_runway},
        {flight, 400, {}, VK_DOWN},
        {flight, 400, {'0'}, 0, VK_DOWN},
        {flight, 80, {}, 0, 0, look_in_the_climb},
        {flight, 40, {}, 0, 0, look_after_the_failure},
        {flight, 40, {}, 0, 0, select_the_horizon_panel},
        {flight, 120, {}, 0, 0, look_at_the_panel_view},
    };
    run_.watch = watch_the_warning_channel;
    run_.give_up_tick = 20000;
    run_.close_at_path_end = true;
    code_ = run_Play(&run_);
  }
  WholeRun run_;
  int32_t code_ = -1;
};

void check(const WholeRun& run, int32_t code) {
  EXPECT_FALSE(run.gave_up);
  EXPECT_EQ(run.path_next, run.path.size()) << run.log.str();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(g.cockpit_flags & VIEW_OWN_COCKPIT);
  EXPECT_FALSE(g.cockpit_flags & VIEW_EYE_INSIDE) << "the cockpit view draws the cockpit";
  // The altimeter's needle turned as the aircraft climbed, and its picture shows it.
  ASSERT_FALSE(g.altimeter[0].empty());
  EXPECT_NE(g.altimeter_angle[0], g.altimeter_angle[1]);
  EXPECT_NE(g.altimeter[0], g.altimeter[1]);
  // The throttle pointers followed the throttle keys (idle, then military power).
  EXPECT_GT(g.throttle_y[0], g.throttle_y[1]);
  EXPECT_NE(g.throttles[0], g.throttles[1]);
  // The clock shows the virtual clock's minute.
  EXPECT_EQ(g.minute_angle, g.expected_minute_angle);
  // The failed HUD lights its lamp, flashes the master warning and is announced on channel 14.
  ASSERT_FALSE(g.lamps[1].empty());
  EXPECT_NE(g.lamps[0], g.lamps[1]);
  EXPECT_EQ(g.cue_keys[0], 15);
  EXPECT_EQ(g.cue_keys[1], 11);
  EXPECT_EQ(g.cue_keys[2], 82) << "alert 6, cue 5";
  EXPECT_EQ(g.cue_channel, 14);
  EXPECT_GT(g.channel_busy, 0) << "the cue played on the warning channel";
  EXPECT_EQ(g.display_alert, 1);
  // The panel view: the panel flag, and once the look has eased the cockpit alone.
  EXPECT_TRUE(g.panel_flags & VIEW_PANEL);
  EXPECT_EQ(g.outside_view, 0);
  EXPECT_GT(g.panel_frames, 0);
  // The frame kept on the runway shows the cockpit.
  EXPECT_EQ(g.frame_w, 640);
}

TEST_F(CockpitPanels, TheCockpitViewShowsLivePanelsALampAndItsCue) {
  fly();
  check(run_, code_);
}

// Under the virtual X server (ctest's cockpit_panels_real_window): the same flight in a real window, its cockpit
// view kept as a picture in the build folder.
TEST_F(CockpitPanels, TheRealWindowShowsTheCockpitView) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs a display (run under a virtual X server)";
  const std::string out = std::getenv("ZPH_PICTURE_DIR") ? std::getenv("ZPH_PICTURE_DIR") : ".";
  g_window = true;
  fly();
  check(run_, code_);
  ASSERT_GT(g.frame_w, 0);
  std::string ppm = "P6\n" + std::to_string(g.frame_w) + " " + std::to_string(g.frame_h) + "\n255\n";
  std::vector<uint8_t> bytes(ppm.begin(), ppm.end());
  for (int32_t i = 0; i < g.frame_w * g.frame_h; ++i)
    for (int32_t s : {16, 8, 0}) bytes.push_back(uint8_t(g.frame[size_t(i)] >> s));
  testkit_WriteFile(out + "/cockpit_view_window.ppm", bytes);
}

}  // namespace
