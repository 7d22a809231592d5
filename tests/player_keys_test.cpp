// The player aircraft's view and developer keys, end to end: the whole program run headless in a copy of the demo
// installation on the virtual clock, into the quick mission's flight, driven by key events: a look key from the
// follow view, the flight overlay's debug axes, and time compression with the fast-move switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "debug/dbg_view.h"
#include "flight/model/fm.h"
#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "frontend/mnu.h"
#include "platform/plat_audio.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"

namespace fs = std::filesystem;

namespace {

// What the looks saw.
struct Seen {
  bool look_left_shown = false, follow_again = false;
  int32_t lines_before_toggle = -1, lines_after_toggle = -1;
  float first_line_length = 0, first_line_from_aircraft = 1e9f;
  int32_t first_line_colour = -1;
  bool lines_share_their_start = false;
  int32_t compression_on = -1, fast_on = -1, compression_off = -1, fast_off = -1;
};
Seen g_seen;

void see_look_left() { g_seen.look_left_shown = view_Slot && view_Slot == view_Slots[VIEW_KIND_LOOK_LEFT]; }
void see_follow() {
  g_seen.follow_again = view_Slot && view_Slot == view_Slots[VIEW_KIND_FOLLOW];
  g_seen.lines_before_toggle = dbg_LineCount;
}
void see_lines() {
  Seen& s = g_seen;
  s.lines_after_toggle = dbg_LineCount;
  if (dbg_LineCount < 3 || !Plane.instance) return;
  const _DBG_LINE_CALL& l = dbg_Lines[0];
  s.first_line_length = std::hypot(l.to.x - l.from.x, l.to.y - l.from.y, l.to.z - l.from.z);
  const _FVEC& p = Plane.instance->frame.position;
  s.first_line_from_aircraft = std::hypot(l.from.x - p.x, l.from.y - p.y, l.from.z - p.z);
  s.first_line_colour = l.colour;
  s.lines_share_their_start = l.from.x == dbg_Lines[1].from.x && l.from.x == dbg_Lines[2].from.x &&
                              l.from.y == dbg_Lines[1].from.y && l.from.z == dbg_Lines[2].from.z;
}
void see_compressed() {
  g_seen.compression_on = frame_TimeCompression.load();
  g_seen.fast_on = fm_FastMove;
}
void see_uncompressed() {
  g_seen.compression_off = frame_TimeCompression.load();
  g_seen.fast_off = fm_FastMove;
}

// A run in a copy of the demo installation of its own.
class PlayerKeys : public DemoCopy {
 protected:
  void SetUp() override {
    DemoCopy::SetUp();
    dbg_LineCount = 0;
    fm_FastMove = 0;
  }
  WholeRun run_;
};

TEST_F(PlayerKeys, ALookKeyTheFlightOverlayAndTimeCompressionInTheRunningFlight) {
  g_seen = Seen{};
  const _SCREEN_DESC* flight = &client_HostMode;
  run_.path = {
      {&mnu_MainMenu, 40, {VK_ESCAPE}},  // the intro ends
      {&mnu_MainMenu, 200, {'S'}},
      {&mnu_QuickMisScreen, 80, {VK_RETURN}},
      {&mnu_MisBriefScreen, 80, {VK_RETURN}},
      {flight, 200, {'7'}},                            // idle, in the follow view
      {flight, 120, {VK_DIVIDE}},                      // LOOK_LEFT
      {flight, 10, {VK_F1 + 2}, 0, 0, see_look_left},  // CAMERA_FOLLOW
      {flight, 10, {}, VK_SHIFT, 0, see_follow},
      {flight, 2, {VK_OEM_5}, 0, VK_SHIFT},  // TOGGLE_FLIGHT_OVERLAY
      {flight, 10, {VK_F12}, 0, 0, see_lines},
      {flight, 10, {VK_F12}, 0, 0, see_compressed},
      {flight, 10, {VK_ESCAPE}, 0, 0, see_uncompressed},  // the abort pop-up, then the statistics page
      {flight, 40, {'Y'}},
      {flight, 80, {VK_ESCAPE}},
      {&mnu_MisBriefScreen, 80, {VK_ESCAPE}},
      {&mnu_QuickMisScreen, 80, {VK_ESCAPE}},
      {&mnu_MainMenu, 80, {'E'}},
  };
  run_.give_up_tick = 20000;
  int32_t code = run_Play(&run_);
  EXPECT_FALSE(run_.gave_up) << run_.log.str();
  EXPECT_EQ(code, 0);
  const Seen& s = g_seen;
  EXPECT_TRUE(s.look_left_shown) << "the look key hops from the follow view to the cockpit's left look";
  EXPECT_TRUE(s.follow_again);
  EXPECT_EQ(s.lines_before_toggle, 0) << "no debug axes without the overlay";
  EXPECT_GT(s.lines_after_toggle, 0) << "the overlay draws the debug axes";
  EXPECT_NEAR(s.first_line_length, 10.0f, 1e-3f) << "the right axis, 10 m";
  EXPECT_EQ(s.first_line_colour, FM_DEBUG_RIGHT);
  EXPECT_TRUE(s.lines_share_their_start) << "the three axes from one point";
  EXPECT_LT(s.first_line_from_aircraft, 200.0f) << "drawn from the aircraft a few frames back";
  EXPECT_EQ(s.compression_on, 6);
  EXPECT_EQ(s.fast_on, 1);
  EXPECT_EQ(s.compression_off, 1);
  EXPECT_EQ(s.fast_off, 0);
}

}  // namespace
