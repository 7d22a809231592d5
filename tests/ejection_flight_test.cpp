// The ejection and the vapour trails, end to end: the whole program run headless in a copy of the
// demo installation on the virtual clock, through the quick mission's flight, driven by key events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "cockpit/overlay/ovl.h"
#include "combat/goal.h"
#include "flight/model/eject.h"
#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/model/trail.h"
#include "flight/view/view.h"
#include "frontend/mnu.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/fcam.h"
#include "graphics/fix_project.h"
#include "graphics/frame.h"
#include "graphics/rast_internal.h"
#include "graphics/sky.h"
#include "graphics/viewcam.h"
#include "platform/plat_audio.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/client/client_update.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"
#include "world/dcb.h"

namespace fs = std::filesystem;

namespace {

// The kept frame, read back.
struct Frame {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(1024 * 768);
  int32_t w = 0, h = 0;
  bool read() { return plat_VideoLastFrame(pixels.data(), static_cast<int32_t>(pixels.size()), &w, &h); }
  uint32_t at(int32_t x, int32_t y) const { return pixels[y * w + x]; }
};

// The canopy's orange, lit or shaded: red well above green, green well above blue.
bool canopy_orange(uint32_t pixel) {
  int32_t r = pixel >> 16 & 255, g = pixel >> 8 & 255, b = pixel & 255;
  return r > g + 40 && g > b + 20;
}

// A frame drawn again as it stands, then once more with some objects left out, each drawing from the same
// noise and frame count: the pixels those objects make. Pixels that a second drawing, or a drawing from
// other noise, changes (the haze's dither) tell nothing and are left out.
struct Redrawn {
  Frame with, without;
  std::vector<bool> made;  // the pixels the objects make
  uint32_t count = 0;
  // How many of the pixels made are of the colour.
  uint32_t in_colour(bool (*colour)(uint32_t pixel)) const {
    uint32_t n = 0;
    for (int32_t i = 0; i < with.w * with.h; ++i) n += made[i] && colour(with.pixels[i]);
    return n;
  }
  // How many of the pixels made lie within the radius of the screen point.
  uint32_t near(const _FIX_SCREEN_POINT& p, int32_t radius) const {
    uint32_t n = 0;
    for (int32_t y = 0; y < with.h; ++y)
      for (int32_t x = 0; x < with.w; ++x)
        if (made[y * with.w + x] && (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y) <= radius * radius) ++n;
    return n;
  }
};

Redrawn redraw_leaving_out(bool (*leave_out)(const _CLIENT_DCB* object)) {
  const uint32_t noise = rast_State.noise, shimmer = rast_State.shimmer_seed, counter = frame_Counter;
  const uint32_t dither = sky_DitherState;
  auto draw = [&](Frame* into, uint32_t from_noise) {
    rast_State.noise = from_noise, rast_State.shimmer_seed = shimmer, frame_Counter = counter;
    sky_DitherState = dither;
    client_Draw();
    into->read();
  };
  Redrawn r;
  Frame first, other_noise;
  draw(&first, noise);
  draw(&r.with, noise);
  draw(&other_noise, rast_NoiseStep(noise));
  std::vector<std::pair<_CLIENT_DCB*, void (*)(DCB*)>> hidden;
  for (_CLIENT_DCB* o = dcb_ClientWorld.active_head; o; o = o->active_next)
    if (o->draw && leave_out(o)) {
      hidden.push_back({o, o->draw});
      o->draw = nullptr;
    }
  draw(&r.without, noise);
  for (auto& [object, routine] : hidden) object->draw = routine;
  rast_State.noise = noise;
  r.made.assign(r.with.pixels.size(), false);
  for (int32_t i = 0; i < r.with.w * r.with.h; ++i) {
    uint32_t c = r.with.pixels[i];
    if (first.pixels[i] == c && other_noise.pixels[i] == c && c != r.without.pixels[i]) {
      r.made[i] = true;
      ++r.count;
    }
  }
  return r;
}

// A world position on the screen, in pixels, through the camera of the frame drawn last; false behind the eye.
bool on_screen(const _FIX_VECTOR& world, _FIX_SCREEN_POINT* out) {
  _FIX_VECTOR relative = {fix_WrapSub(world.x, view_CameraPosition.x), fix_WrapSub(world.y, view_CameraPosition.y),
                          fix_WrapSub(world.z, view_CameraPosition.z)};
  _FIX_VECTOR view;
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  fix_RotateYawPitchRollC(&view, &relative);
  fix_Project(&view, out);
  out->x /= 128, out->y /= 128;
  const _SCREEN_VIEW& s = disp_ScreenView;
  return view.z > 0 && out->x >= s.clip_x0 && out->x < s.clip_x1 && out->y >= s.clip_y0 && out->y < s.clip_y1;
}

// A run in a copy of the demo installation of its own.
class WholeFlight : public DemoCopy {
 protected:
  int32_t play(std::vector<PathStep> path, const char* words, uint32_t give_up_tick) {
    run_.path = std::move(path);
    run_.give_up_tick = give_up_tick;
    return run_Play(&run_, words);
  }

  WholeRun run_;
};

// From the main menu into the quick mission's flight, the engine at full afterburner.
std::vector<PathStep> into_the_air() {
  const _SCREEN_DESC* flight = &client_HostMode;
  return {
      {&mnu_MainMenu, 40, {VK_ESCAPE}},  // the intro ends
      {&mnu_MainMenu, 200, {'S'}},
      {&mnu_QuickMisScreen, 80, {VK_RETURN}},
      {&mnu_MisBriefScreen, 80, {VK_RETURN}},
      {flight, 200, {'7'}},      // idle
      {flight, 120, {VK_BACK}},  // full afterburner
      {flight, 400, {}, VK_DOWN},
      {flight, 240, {}, 0, VK_DOWN},
  };
}

// What the ejection run sees, tick by tick from the ejection on.
struct EjectSeen {
  uint32_t ticks = 0;
  int32_t page_after_eject = -1, page_in_descent = -1, page_at_landing = -1;
  std::vector<DCB_ROUTINE> phases;  // the seat's think routines in the order they ran
  uint32_t view_elsewhere = 0;      // ticks the seat's view was not shown or watched another object
  uint32_t camera_far = 0;          // ticks the camera was farther than its look distance and 64 ft
  uint32_t seat_off_screen = 0;     // ticks the seat was outside the picture
  uint32_t outside_elsewhere = 0;   // ticks the outside camera's target was not the seat
  uint32_t descent_ticks = 0, landed_ticks = 0;
  uint32_t canopy_descending = 0, canopy_landed = 0;  // pixels of the canopy and pilot
  uint32_t canopy_near_seat = 0;                      // of the first, within 48 pixels of the seat
  uint32_t canopy_orange = 0;                         // of the first, in the canopy's orange
  int32_t result_after_landing = -1;
  int32_t next_flight_flag = -1, next_flight_camera_keys = -1;  // at the next flight's first tick
};
EjectSeen g_eject;

const _CLIENT_DCB* g_seat = nullptr;
bool is_the_seat(const _CLIENT_DCB* o) { return o == g_seat; }

void watch_ejection() {
  if (!run_InFlight()) return;
  EjectSeen& e = g_eject;
  if (run_Current().flights > 1) {
    if (e.next_flight_flag < 0) e.next_flight_flag = eject_Flag, e.next_flight_camera_keys = frame_CameraKeys;
    return;
  }
  const _VIEW_SLOT* slot = view_Slots[VIEW_KIND_EJECTION];
  const _CLIENT_DCB* s = eject_Flag && slot ? dcb_Long(slot->object) : nullptr;
  if (!s) return;
  g_seat = s;
  if (e.ticks++ == 0) e.page_after_eject = ovl_CurrentPageNumber();
  if (view_Slot != slot || view_Object != s) ++e.view_elsewhere;
  int64_t dx = view_CameraPosition.x - s->position.x, dy = view_CameraPosition.y - s->position.y,
          dz = view_CameraPosition.z - s->position.z;
  double reach = view_Look.distance + 0x40000;
  if (std::sqrt(double(dx * dx + dy * dy + dz * dz)) > reach) ++e.camera_far;
  // The outside camera (the free camera's, and the listener's) is handed the seat in place of the aircraft.
  _FFRAME seat_frame;
  fcam_ObjectToFloatFrame(&s->position, &s->attitude, &seat_frame);
  if (!cam_Outside || fvec_Distance(&cam_Outside->target.position, &seat_frame.position) > 0.5f) ++e.outside_elsewhere;
  _FIX_SCREEN_POINT seat_point;
  if (!on_screen(s->position, &seat_point)) ++e.seat_off_screen;
  if (e.phases.empty() || e.phases.back() != s->think) {
    e.phases.push_back(s->think);
    if (s->think == eject_ThinkCanopyCollapse) e.page_at_landing = ovl_CurrentPageNumber();
  }
  if (s->think == eject_ThinkDescent && ++e.descent_ticks == 60) {
    e.page_in_descent = ovl_CurrentPageNumber();
    Redrawn r = redraw_leaving_out(is_the_seat);
    e.canopy_descending = r.count;
    e.canopy_near_seat = r.near(seat_point, 48);
    e.canopy_orange = r.in_colour(canopy_orange);
  }
  if (s->think == eject_ThinkChuteOnGround && ++e.landed_ticks == 60) {
    e.canopy_landed = redraw_leaving_out(is_the_seat).count;
    e.result_after_landing = goal_MissionResult();
  }
}

TEST_F(WholeFlight, TheEjectedPilotIsFollowedDownUnderTheCanopyToTheStatisticsPage) {
  g_eject = EjectSeen{};
  run_.watch = watch_ejection;
  const _SCREEN_DESC* flight = &client_HostMode;
  std::vector<PathStep> path = into_the_air();
  path.push_back({flight, 20, {}, VK_CONTROL});
  path.push_back({flight, 2, {'E'}, 0, VK_CONTROL});       // EJECT
  path.push_back({flight, 1600, {VK_ESCAPE}});             // page 4's Escape ends the flight
  path.push_back({&mnu_MisBriefScreen, 80, {VK_RETURN}});  // the next flight
  path.push_back({flight, 200, {VK_ESCAPE}});
  path.push_back({flight, 40, {'Y'}});
  path.push_back({flight, 80, {VK_ESCAPE}});
  path.push_back({&mnu_MisBriefScreen, 80, {VK_ESCAPE}});
  path.push_back({&mnu_QuickMisScreen, 80, {VK_ESCAPE}});
  path.push_back({&mnu_MainMenu, 80, {'E'}});
  int32_t code = play(std::move(path), "MANY", 20000);
  EXPECT_FALSE(run_.gave_up) << run_.log.str();
  EXPECT_EQ(code, 0);
  const EjectSeen& e = g_eject;
  ASSERT_GT(e.ticks, 0u) << "the pilot ejected";
  EXPECT_EQ(e.page_after_eject, 5);
  std::vector<DCB_ROUTINE> wanted = {eject_ThinkSeat,           eject_ThinkCanopyOpening, eject_ThinkDescent,
                                     eject_ThinkCanopyCollapse, eject_ThinkCanopyFold,    eject_ThinkChuteOnGround};
  EXPECT_EQ(e.phases, wanted) << "from the seat's free fall under the opening canopy to the ground";
  EXPECT_EQ(e.view_elsewhere, 0u) << "of " << e.ticks << " ticks, the seat's own view";
  EXPECT_EQ(e.camera_far, 0u) << "of " << e.ticks << " ticks, the camera near the seat";
  EXPECT_EQ(e.seat_off_screen, 0u) << "of " << e.ticks << " ticks, the seat in the picture";
  EXPECT_EQ(e.outside_elsewhere, 0u) << "of " << e.ticks << " ticks, the outside camera on the seat";
  EXPECT_EQ(e.page_in_descent, 5);
  EXPECT_EQ(e.page_at_landing, 4) << "the statistics page when the pilot lands";
  EXPECT_NE(e.result_after_landing, 2) << "a landing under the canopy fails nothing";
  EXPECT_GT(e.canopy_descending, 400u) << "the open canopy in the frame";
  EXPECT_GT(e.canopy_near_seat, 100u) << "around the seat";
  EXPECT_GT(e.canopy_orange, e.canopy_descending / 2) << "in the canopy's orange";
  EXPECT_GT(e.canopy_landed, 100u) << "the canopy on the ground in the frame";
  EXPECT_EQ(e.next_flight_flag, 0) << "the next flight starts with the pilot in the aircraft";
  EXPECT_EQ(e.next_flight_camera_keys, 1);
}

// What the vapour run sees: in the pull, once both trails have run for 12 ticks, the G and the frame
// drawn again without the ribbons.
struct VapourSeen {
  uint32_t trail_ticks = 0;
  float g = 0;
  bool tips_shown = false;
  _FIX_SCREEN_POINT tips[2] = {};  // the wing tips on the screen: left, right
  uint32_t ribbon_pixels = 0, near_tip[2] = {0, 0}, far_from_tips = 0;
};
VapourSeen g_vapour;

bool is_a_ribbon(const _CLIENT_DCB* o) { return o->draw == trail_DrawSegment; }

void watch_vapour() {
  if (!run_InFlight()) return;
  VapourSeen& v = g_vapour;
  auto* a = static_cast<_PLAYER_DCB*>(dcb_Long(Player.object));
  if (!a->trail_left || !a->trail_right || ++v.trail_ticks != 12) return;
  v.g = Plane.instance ? Plane.instance->g : 0;
  v.tips_shown = true;
  for (int32_t side = 0; side < 2; ++side) {
    // The newest segment's new edge lies across the wing tip.
    const auto* s = static_cast<const _COMMON_DCB*>(side ? a->trail_right : a->trail_left);
    const _FIX_VECTOR& e1 = s->corners[2];
    const _FIX_VECTOR& e2 = s->corners[3];
    _FIX_VECTOR tip = {fix_WrapAdd(e1.x, fix_WrapSub(e2.x, e1.x) >> 1), fix_WrapAdd(e1.y, fix_WrapSub(e2.y, e1.y) >> 1),
                       fix_WrapAdd(e1.z, fix_WrapSub(e2.z, e1.z) >> 1)};
    v.tips_shown = on_screen(tip, &v.tips[side]) && v.tips_shown;
  }
  Redrawn r = redraw_leaving_out(is_a_ribbon);
  v.ribbon_pixels = r.count;
  v.near_tip[0] = r.near(v.tips[0], 24);
  v.near_tip[1] = r.near(v.tips[1], 24);
  v.far_from_tips = r.count - (r.near(v.tips[0], 120) + r.near(v.tips[1], 120));
}

TEST_F(WholeFlight, WithTheVapourWordAHardPullLeavesTwoRibbonsBehindTheWingTips) {
  g_vapour = VapourSeen{};
  run_.watch = watch_vapour;
  const _SCREEN_DESC* flight = &client_HostMode;
  std::vector<PathStep> path = into_the_air();
  path.push_back({flight, 200, {VK_ESCAPE}});  // the abort pop-up, then the statistics page
  path.push_back({flight, 40, {'Y'}});
  path.push_back({flight, 80, {VK_ESCAPE}});
  path.push_back({&mnu_MisBriefScreen, 80, {VK_ESCAPE}});
  path.push_back({&mnu_QuickMisScreen, 80, {VK_ESCAPE}});
  path.push_back({&mnu_MainMenu, 80, {'E'}});
  // The clean jet (no stores: LOADOUT0), whose take-off and pull the path's timings are made for.
  int32_t code = play(std::move(path), "MANY VAPOR LOADOUT0", 20000);
  EXPECT_FALSE(run_.gave_up) << run_.log.str();
  EXPECT_EQ(code, 0);
  const VapourSeen& v = g_vapour;
  ASSERT_GE(v.trail_ticks, 12u) << "both trails ran through 12 ticks of the pull";
  EXPECT_GT(v.g, 2.6f) << "a hard pull";
  ASSERT_TRUE(v.tips_shown) << "both wing tips in the picture";
  int32_t apart = std::abs(v.tips[0].x - v.tips[1].x) + std::abs(v.tips[0].y - v.tips[1].y);
  EXPECT_GT(apart, 60) << "the wing tips well apart on the screen";
  EXPECT_GT(v.near_tip[0], 10u) << "a ribbon at the left wing tip";
  EXPECT_GT(v.near_tip[1], 10u) << "a ribbon at the right wing tip";
  EXPECT_EQ(v.far_from_tips, 0u) << "of " << v.ribbon_pixels << " ribbon pixels, none far from the wing tips";
}

}  // namespace
