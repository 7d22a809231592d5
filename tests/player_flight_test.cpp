// The first flight as a player flies it, end to end: the whole program run headless in a copy of the demo
// installation on the virtual clock, driven by key events: the climb-out in the follow view, and flying the
// mission again from its statistics page, where the world moves and the views change as in the first flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "cockpit/hud/hud.h"
#include "cockpit/overlay/ovl.h"
#include "flight/model/player.h"
#include "flight/view/sky_sun.h"
#include "flight/view/view.h"
#include "frontend/mnu.h"
#include "graphics/disp.h"
#include "graphics/fix_project.h"
#include "graphics/frame.h"
#include "graphics/rast_internal.h"
#include "graphics/sky.h"
#include "graphics/viewcam.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/client/client_update.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"
#include "world/dcb.h"

namespace {

// The kept frame, read back.
struct Frame {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(1024 * 768);
  int32_t w = 0, h = 0;
  bool read() { return plat_VideoLastFrame(pixels.data(), static_cast<int32_t>(pixels.size()), &w, &h); }
  uint32_t at(int32_t x, int32_t y) const { return pixels[y * w + x]; }
};

// A run of the program in a fresh copy of the demo installation.
class PlayerFlight : public DemoCopy {
 protected:
  // The flight's own steps, ending in the abort question, between the way in (the intro ended, the first quick
  // mission and its briefing) and the way out (the abort taken, the statistics left, back to the main menu's exit);
  // the run takes every step and ends with 0.
  void fly(std::vector<PathStep> in_flight, const char* words = "MANY") {
    const _SCREEN_DESC* flight = &client_HostMode;
    run_.path = {
        {&mnu_MainMenu, 40, {VK_ESCAPE}},  // the intro ends
        {&mnu_MainMenu, 200, {'S'}},
        {&mnu_QuickMisScreen, 80, {VK_RETURN}},
        {&mnu_MisBriefScreen, 80, {VK_RETURN}},
    };
    run_.path.insert(run_.path.end(), in_flight.begin(), in_flight.end());
    run_.path.insert(run_.path.end(), {
                                          {flight, 20, {'Y'}},
                                          {flight, 40, {VK_ESCAPE}},  // back to the briefing
                                          {&mnu_MisBriefScreen, 80, {VK_ESCAPE}},
                                          {&mnu_QuickMisScreen, 80, {VK_ESCAPE}},
                                          {&mnu_MainMenu, 80, {'E'}},
                                      });
    run_.give_up_tick = 20000;
    const size_t steps = run_.path.size();
    const int32_t code = run_Play(&run_, words);
    EXPECT_FALSE(run_.gave_up) << run_.log.str();
    EXPECT_EQ(run_.path_next, steps) << run_.log.str();
    EXPECT_EQ(code, 0);
  }

  WholeRun run_;
};

// What the frame and the camera show at a moment of the flight.
struct Look {
  bool taken = false;
  _FIX_VECTOR camera = {}, aircraft = {};
  uint64_t frame_sum = 0;
  const _VIEW_SLOT* slot = nullptr;
  const DCB* watched = nullptr;
  const DCB* player = nullptr;
};

const _VIEW_SLOT* g_follow_slot = nullptr;
const _VIEW_SLOT* g_cockpit_slot = nullptr;

Look look_now() {
  Look l;
  Frame f;
  l.taken = f.read();
  uint64_t sum = 0xcbf29ce484222325ull;
  for (int32_t i = 0; i < f.w * f.h; ++i) sum = (sum ^ f.pixels[i]) * 0x100000001b3ull;
  l.frame_sum = sum;
  l.camera = view_CameraPosition;
  l.aircraft = Player.object ? Player.object->position : _FIX_VECTOR{};
  l.slot = view_Slot;
  l.watched = view_Object;
  l.player = view_PlayerObject;
  g_follow_slot = view_Slots[VIEW_KIND_FOLLOW];
  g_cockpit_slot = view_Slots[VIEW_KIND_COCKPIT];
  return l;
}

std::string said(const Look& l) {
  char s[256];
  std::snprintf(s, sizeof s, "camera %d %d %d aircraft %d %d %d frame %016llx slot %p watched %p player %p", l.camera.x,
                l.camera.y, l.camera.z, l.aircraft.x, l.aircraft.y, l.aircraft.z,
                static_cast<unsigned long long>(l.frame_sum), static_cast<const void*>(l.slot),
                static_cast<const void*>(l.watched), static_cast<const void*>(l.player));
  return s;
}

Look g_first[2], g_again[2], g_again_f3, g_again_f1;

TEST_F(PlayerFlight, FlyingAgainFromTheStatisticsPageMovesTheWorldAndChangesTheViews) {
  const _SCREEN_DESC* flight = &client_HostMode;
  fly({
      {flight, 200, {VK_BACK}},  // full afterburner: the take-off roll
      {flight, 200, {}, 0, 0, [] { g_first[0] = look_now(); }},
      {flight, 40, {VK_ESCAPE}, 0, 0, [] { g_first[1] = look_now(); }},
      {flight, 20, {'Y'}},  // the statistics page
      {flight, 40, {'1'}},  // fly again
      {flight, 40, {VK_BACK}},
      {flight, 200, {}, 0, 0, [] { g_again[0] = look_now(); }},
      {flight, 40, {VK_F1 + 2}, 0, 0, [] { g_again[1] = look_now(); }},
      {flight, 20, {VK_F1}, 0, 0, [] { g_again_f3 = look_now(); }},
      {flight, 20, {VK_ESCAPE}, 0, 0, [] { g_again_f1 = look_now(); }},
  });
  auto moved = [](const Look& a, const Look& b) {
    return a.camera.x != b.camera.x || a.camera.y != b.camera.y || a.camera.z != b.camera.z;
  };
  ASSERT_TRUE(g_first[0].taken && g_first[1].taken && g_again[0].taken && g_again[1].taken);
  // The first flight, as the briefing starts it: the camera goes with the rolling aircraft.
  EXPECT_TRUE(moved(g_first[0], g_first[1])) << said(g_first[0]) << "\n" << said(g_first[1]);
  EXPECT_NE(g_first[0].frame_sum, g_first[1].frame_sum);
  // The flight after "Fly again": the views watch the aircraft, and over a second of the roll the camera
  // and the picture move with it.
  EXPECT_EQ(g_again[0].watched, g_again[0].player) << said(g_again[0]);
  EXPECT_NE(g_again[0].player, nullptr);
  EXPECT_NE(g_again[0].aircraft.z, g_again[1].aircraft.z) << "the aircraft rolls";
  EXPECT_TRUE(moved(g_again[0], g_again[1])) << said(g_again[0]) << "\n" << said(g_again[1]);
  EXPECT_NE(g_again[0].frame_sum, g_again[1].frame_sum);
  // F3 shows the follow camera, away from the pilot's eye, and F1 the cockpit again.
  EXPECT_EQ(g_again_f3.slot, g_follow_slot) << said(g_again_f3);
  EXPECT_NE(g_again_f3.slot, g_again[1].slot);
  EXPECT_EQ(g_again_f3.watched, g_again_f3.player);
  EXPECT_TRUE(moved(g_again_f3, g_again_f1)) << said(g_again_f3) << "\n" << said(g_again_f1);
  EXPECT_EQ(g_again_f1.slot, g_cockpit_slot) << said(g_again_f1);
}

// The pixels that the sun and its lens flare make in the frame drawn last: the frame drawn again as it stands and
// once without the sun's model, from the same noise; pixels that a drawing from other noise changes (the haze's
// dither) are left out. Also the most pixels of one colour among them.
struct SunPixels {
  int32_t made = 0, one_colour = 0, screen = 0;
};
SunPixels sun_pixels() {
  const uint32_t noise = rast_State.noise, shimmer = rast_State.shimmer_seed, counter = frame_Counter;
  const uint32_t dither = sky_DitherState;
  auto draw = [&](Frame* into, uint32_t from_noise) {
    rast_State.noise = from_noise, rast_State.shimmer_seed = shimmer, frame_Counter = counter;
    sky_DitherState = dither;
    client_Draw();
    into->read();
  };
  Frame with, other_noise, without;
  draw(&with, noise);
  draw(&other_noise, rast_NoiseStep(noise));
  _PAK_HEADER* model = sky_Sun.model;
  sky_Sun.model = nullptr;
  draw(&without, noise);
  sky_Sun.model = model;
  rast_State.noise = noise;
  SunPixels out;
  out.screen = with.w * with.h;
  std::vector<uint32_t> made;
  for (int32_t i = 0; i < out.screen; ++i)
    if (with.pixels[i] == other_noise.pixels[i] && with.pixels[i] != without.pixels[i]) made.push_back(with.pixels[i]);
  out.made = static_cast<int32_t>(made.size());
  std::sort(made.begin(), made.end());
  for (size_t i = 0, run = 0; i < made.size(); ++i) {
    run = i && made[i] == made[i - 1] ? run + 1 : 1;
    out.one_colour = std::max(out.one_colour, static_cast<int32_t>(run));
  }
  return out;
}

// What the climb-out shows: of the frames of the follow view with the lens flare up (the sun near the view axis),
// the most pixels that the sun and the flare make, and of one colour.
struct ClimbSeen {
  int32_t flare_frames = 0, most_made = 0, most_one_colour = 0, screen = 0;
  int32_t lowest = 0, highest = 0;
  uint32_t ticks = 0;
};
ClimbSeen g_climb;

void watch_climb() {
  if (run_Screen() != &client_HostMode || !Player.object || run_Current().flights != 1) return;
  ClimbSeen& c = g_climb;
  const int32_t altitude = Player.object->position.y;
  if (c.ticks++ == 0) c.lowest = c.highest = altitude;
  c.highest = std::max(c.highest, altitude);
  const bool climbing = altitude - c.lowest > 0x40000;  // 64 ft up
  if (!climbing || c.ticks % 10 || view_Slot != view_Slots[VIEW_KIND_FOLLOW]) return;
  if (sky_SunDot <= 0xB1E0 || sky_NearCloud || sky_InsideCloud) return;
  SunPixels p = sun_pixels();
  ++c.flare_frames;
  c.screen = p.screen;
  c.most_made = std::max(c.most_made, p.made);
  c.most_one_colour = std::max(c.most_one_colour, p.one_colour);
}

TEST_F(PlayerFlight, TheClimbOutInTheFollowViewShowsTheJetUnderASmallSunAndFlare) {
  g_climb = ClimbSeen{};
  run_.watch = watch_climb;
  const _SCREEN_DESC* flight = &client_HostMode;
  // The clean jet (no stores: LOADOUT0), whose take-off and climb the path's timings are made for.
  fly(
      {
          {flight, 100, {VK_BACK}},    // full afterburner
          {flight, 240, {}, VK_DOWN},  // the stick back: rotation
          {flight, 80, {}, 0, VK_DOWN},
          {flight, 360, {VK_ESCAPE}},  // the climb, then the abort
      },
      "MANY LOADOUT0");
  const ClimbSeen& c = g_climb;
  EXPECT_GT(c.highest - c.lowest, 0x100000) << "a climb of over 256 ft";
  ASSERT_GE(c.flare_frames, 5) << "frames of the climb with the sun near the view axis";
  // The sun and its six flare sprites stay small and let the world show through: no flat box over the picture.
  EXPECT_LT(c.most_made, c.screen / 20) << "of " << c.screen << " pixels";
  EXPECT_LT(c.most_one_colour, c.screen / 50) << "of " << c.screen << " pixels, in one colour";
}

// The cockpit view on the runway, level: the row of the HUD's horizon line in the picture (the row where the pixels
// that the HUD makes run longest), and the row where the camera puts the world's horizon (a point far ahead at the
// eye's height), with the picture's sky-to-ground edge at its sides.
struct CockpitSeen {
  bool taken = false;
  int32_t hud_row = -1, hud_run = 0, world_row = -1, edge_rows[2] = {-1, -1}, height = 0;
  _ATTITUDE attitude = {};
};
CockpitSeen g_cockpit;

bool sky_colour(uint32_t p) {
  int32_t r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
  return b > g + 8 || (r > 150 && g > 150 && b > 150);  // blue, or the white of clouds and haze
}

void look_at_cockpit() {
  CockpitSeen& c = g_cockpit;
  c.attitude = Player.object ? Player.object->attitude : _ATTITUDE{};
  const uint32_t noise = rast_State.noise, shimmer = rast_State.shimmer_seed, counter = frame_Counter;
  const uint32_t dither = sky_DitherState;
  auto draw = [&](Frame* into) {
    rast_State.noise = noise, rast_State.shimmer_seed = shimmer, frame_Counter = counter;
    sky_DitherState = dither;
    client_Draw();
    into->read();
  };
  Frame with, without;
  draw(&with);
  hud_Enabled = 0;
  draw(&without);
  hud_Enabled = 1;
  c.taken = with.w > 0;
  c.height = with.h;
  for (int32_t y = 0; y < with.h; ++y) {
    int32_t run = 0, longest = 0;
    for (int32_t x = 0; x < with.w; ++x) {
      run = with.at(x, y) != without.at(x, y) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest > c.hud_run) c.hud_run = longest, c.hud_row = y;
  }
  // 64,000 ft ahead of the eye, level.
  _FIX_VECTOR ahead = {0, 0, 64000 * 4096}, world, view;
  _SINCOS_SET heading;
  fix_SinCosSet(view_CameraAngles.yaw, 0, 0, &heading);
  fix_LoadRotation(&heading);
  fix_RotateRollPitchYawC(&world, &ahead);
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  fix_RotateYawPitchRollC(&view, &world);
  draw_SetCurrentView(&disp_ScreenView);
  _FIX_SCREEN_POINT p;
  fix_Project(&view, &p);
  c.world_row = p.y / 128;
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t x = side ? without.w - 3 : 2;
    // Below the frame's cleared top edge.
    for (int32_t y = without.h / 40; y < without.h && c.edge_rows[side] < 0; ++y)
      if (!sky_colour(without.at(x, y))) c.edge_rows[side] = y;
  }
}

TEST_F(PlayerFlight, TheHudsHorizonLineLiesOnTheWorldsHorizonInTheCockpitView) {
  g_cockpit = CockpitSeen{};
  const _SCREEN_DESC* flight = &client_HostMode;
  fly({
      {flight, 120, {VK_F1}},  // the cockpit, standing level on the runway
      {flight, 40, {VK_ESCAPE}, 0, 0, look_at_cockpit},
  });
  const CockpitSeen& c = g_cockpit;
  ASSERT_TRUE(c.taken);
  EXPECT_EQ(c.attitude.pitch, 0) << "level";
  EXPECT_EQ(c.attitude.roll, 0);
  EXPECT_GT(c.hud_run, 60) << "the horizon line's longest run of pixels";
  EXPECT_NEAR(c.hud_row, c.world_row, 2) << "the HUD's horizon line on the world's";
  // The picture's own horizon at its sides, a little below the level line (the terrain's edge lies short of
  // infinity).
  for (int32_t side = 0; side < 2; ++side) {
    EXPECT_GE(c.edge_rows[side], c.world_row - 2) << side;
    EXPECT_LE(c.edge_rows[side], c.world_row + c.height / 40) << side;
  }
}

// The jet standing on the runway in the follow view: the colours of its faces (the pixels it makes, drawn without
// its shadow), and its shadow (the pixels the shadow adds) against the ground under it.
struct JetSeen {
  bool taken = false;
  std::vector<std::pair<uint32_t, int32_t>> colours;  // colour, pixels: the colours of at least 1 % of the jet
  int32_t jet_pixels = 0, shadow_pixels = 0, shadow_darker = 0;
  bool follow = false;  // seen in the follow view
};
JetSeen g_jet[2];  // the first flight, the flight after "Fly again"

int32_t brightness(uint32_t p) { return (p >> 16 & 255) * 3 + (p >> 8 & 255) * 6 + (p & 255); }

void look_at_jet(JetSeen* seen) {
  DCB* jet = Player.object;
  if (!jet) return;
  const uint32_t noise = rast_State.noise, shimmer = rast_State.shimmer_seed, counter = frame_Counter;
  const uint32_t dither = sky_DitherState;
  const DCB_ROUTINE routine = jet->draw;
  auto draw = [&](Frame* into, DCB_ROUTINE with) {
    rast_State.noise = noise, rast_State.shimmer_seed = shimmer, frame_Counter = counter;
    sky_DitherState = dither;
    jet->draw = with;
    client_Draw();
    jet->draw = routine;
    into->read();
  };
  Frame whole, model, none;
  draw(&whole, routine);
  draw(&model, dcb_Draw);
  draw(&none, nullptr);
  seen->taken = whole.w > 0;
  seen->follow = view_Slot && view_Slot == view_Slots[VIEW_KIND_FOLLOW];
  std::vector<uint32_t> faces;
  for (int32_t i = 0; i < whole.w * whole.h; ++i) {
    if (model.pixels[i] != none.pixels[i]) faces.push_back(model.pixels[i]);
    if (whole.pixels[i] != model.pixels[i]) {
      ++seen->shadow_pixels;
      seen->shadow_darker += brightness(whole.pixels[i]) < brightness(none.pixels[i]);
    }
  }
  seen->jet_pixels = static_cast<int32_t>(faces.size());
  std::sort(faces.begin(), faces.end());
  for (size_t i = 0; i < faces.size();) {
    size_t j = i;
    while (j < faces.size() && faces[j] == faces[i]) ++j;
    if (static_cast<int32_t>(j - i) * 100 >= seen->jet_pixels) seen->colours.push_back({faces[i], int32_t(j - i)});
    i = j;
  }
}

std::string colours_said(const JetSeen& s) {
  std::string out;
  char c[32];
  for (auto& [colour, n] : s.colours) std::snprintf(c, sizeof c, " %06x:%d", colour, n), out += c;
  return out;
}

TEST_F(PlayerFlight, TheJetLooksTheSameAfterFlyingAgainAndItsShadowIsDarkerThanTheGround) {
  g_jet[0] = g_jet[1] = JetSeen{};
  const _SCREEN_DESC* flight = &client_HostMode;
  fly({
      {flight, 200, {VK_ESCAPE}, 0, 0, [] { look_at_jet(&g_jet[0]); }},  // the follow view, standing
      {flight, 20, {'Y'}},
      {flight, 40, {'1'}},        // fly again
      {flight, 20, {VK_F1 + 2}},  // the follow view
      {flight, 200, {VK_ESCAPE}, 0, 0, [] { look_at_jet(&g_jet[1]); }},
  });
  for (const JetSeen& s : g_jet) {
    ASSERT_TRUE(s.taken);
    EXPECT_TRUE(s.follow);
    EXPECT_GT(s.jet_pixels, 1000);
  }
  // The same faces in the same colours, flight after flight.
  std::vector<uint32_t> first, again;
  for (auto& c : g_jet[0].colours) first.push_back(c.first);
  for (auto& c : g_jet[1].colours) again.push_back(c.first);
  EXPECT_GE(first.size(), 3u) << "the jet's main colours";
  EXPECT_EQ(first, again) << "first flight:" << colours_said(g_jet[0])
                          << "\nafter flying again:" << colours_said(g_jet[1]);
  // The shadow: there, and darker than the ground it falls on.
  for (const JetSeen& s : g_jet) {
    EXPECT_GT(s.shadow_pixels, 100);
    EXPECT_GE(s.shadow_darker * 10, s.shadow_pixels * 9) << s.shadow_darker << " of " << s.shadow_pixels;
  }
}

}  // namespace
