// The first flight, end to end: the whole program run headless in a copy of the demo
// installation, on the virtual clock and the hand-driven sound device, driven by key events at
// given ticks. The input it takes is recorded per tick; played back into a fresh run it gives a
// text dump (the screens entered; once a second the aircraft's position and attitude and
// checksums of that second's frames and sound) that must match tests/first_flight_expected.txt.
// tools/rewrite_expected.sh records and dumps anew when a change means to alter the flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "flight/model/fm_params.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "frontend/mnu.h"
#include "graphics/cam.h"
#include "graphics/terrain.h"
#include "graphics/viewcam.h"
#include "platform/plat_audio.h"
#include "platform/plat_net.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "session/net/net_driver.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/testkit_dirs.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"
#include "world/dcb.h"

namespace fs = std::filesystem;

namespace {

// True where the run has a real window (ctest's first_flight_real_window, under the virtual X server).
bool real_window() {
  const char* on = std::getenv("ZPH_REAL_WINDOW");
  return on && on[0] == '1';
}

// A run in a copy of the demo installation of its own.
class FirstFlight : public DemoCopy {
 protected:
  int32_t play_path(std::vector<PathStep> path, uint32_t give_up_tick) {
    run_.path = std::move(path);
    return play({}, give_up_tick);
  }
  int32_t play(std::vector<KeyStep> script, uint32_t give_up_tick) {
    run_.script = std::move(script);
    run_.give_up_tick = give_up_tick;
    return run_Play(&run_);
  }

  WholeRun run_;
};

TEST_F(FirstFlight, TheGameStartsAndEndsByTheMainMenusExitWithTheSettingsSaved) {
  // A key ends the intro movie; E is the Exit button's hot key.
  int32_t code = play({{200, VK_ESCAPE, true}, {202, VK_ESCAPE, false}, {600, 'E', true}, {602, 'E', false}}, 4000);
  EXPECT_FALSE(run_.gave_up) << "the game ended by its own exit\n" << run_.log.str();
  EXPECT_EQ(code, 0);
  EXPECT_GE(run_.screens.size(), 1u);
  EXPECT_TRUE(fs::exists("ZEPHR.SAV"));
}

// The screens of the whole path in order, the flight among them and the menus again after it.
bool the_whole_path_entered(const std::vector<const _SCREEN_DESC*>& screens) {
  return run_EnteredInOrder(
      screens, {&mnu_MainMenu, &mnu_QuickMisScreen, &mnu_MisBriefScreen, &mnu_AnimeScreen, &mnu_LoadingScreen,
                &client_HostMode, &mnu_MisBriefScreen, &mnu_QuickMisScreen, &mnu_MainMenu});
}

// A picture as 0x00RRGGBB pixels, row after row.
struct Picture {
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
};

// The image presented last.
Picture last_frame() {
  Picture p;
  p.px.resize(2048 * 2048);
  if (!plat_VideoLastFrame(p.px.data(), static_cast<int32_t>(p.px.size()), &p.w, &p.h)) p.w = p.h = 0;
  p.px.resize(static_cast<size_t>(p.w) * static_cast<size_t>(p.h));
  return p;
}

// Distinct colours in a sample of the picture.
uint32_t colours(const Picture& p) {
  std::vector<uint32_t> seen;
  for (int32_t y = 0; y < p.h; y += 7)
    for (int32_t x = 0; x < p.w; x += 7) {
      uint32_t c = p.px[y * p.w + x];
      bool known = false;
      for (uint32_t k : seen) known = known || k == c;
      if (!known && seen.size() < 64) seen.push_back(c);
    }
  return static_cast<uint32_t>(seen.size());
}

// The mean loudness of the last half second of sound played.
double recent_sound() {
  static std::vector<uint8_t> bytes(22050 * 2);
  uint32_t n = plat_AudioHandPlayed(bytes.data(), static_cast<uint32_t>(bytes.size()));
  double sum = 0;
  for (uint32_t i = 0; i + 1 < n; i += 2) sum += std::abs(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return n ? sum / (n / 2) : 0;
}

// Sky above, terrain below: most samples of the picture's bottom band are in colours that its top
// band does not hold.
bool sky_over_ground(const Picture& p) {
  std::vector<uint32_t> top;
  for (int32_t y = 0; y < p.h / 5; y += 4)
    for (int32_t x = 0; x < p.w; x += 4) top.push_back(p.px[y * p.w + x]);
  std::sort(top.begin(), top.end());
  int32_t below = 0, other = 0;
  for (int32_t y = p.h * 4 / 5; y < p.h; y += 4)
    for (int32_t x = 0; x < p.w; x += 4) {
      ++below;
      if (!std::binary_search(top.begin(), top.end(), p.px[y * p.w + x])) ++other;
    }
  return below > 0 && other * 2 > below;
}

// The briefing's header: light text on the dark band at the top left (the mission's kind, its
// title, the time and region), as a share of that band in thousandths.
int32_t header_text(const Picture& p) {
  int32_t light = 0, all = 0;
  for (int32_t y = p.h * 3 / 100; y < p.h * 15 / 100; ++y)
    for (int32_t x = 0; x < p.w * 55 / 100; ++x) {
      uint32_t c = p.px[y * p.w + x];
      ++all;
      if ((c >> 16 & 255) > 170 && (c >> 8 & 255) > 170 && (c & 255) > 170) ++light;
    }
  return all ? light * 1000 / all : 0;
}

// Pixels of the picture in the HUD's green (green well above red and blue).
uint32_t hud_pixels(const Picture& p) {
  uint32_t n = 0;
  for (uint32_t c : p.px) {
    uint32_t r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    if (g > 150 && g > r + 40 && g > b + 40) ++n;
  }
  return n;
}

// What the real window shows, read back from it, against the image presented last: samples of the
// window compared with the image's pixels under them (the present scales it keeping the aspect,
// centred), and the window's pixels kept as a picture file in the build folder for a person to see.
struct WindowShot {
  Picture screen;
  int32_t image_w = 0, image_h = 0;
  int32_t compared = 0, wrong = 0;
};
bool g_window_shots = false;  // the path reads the real window back at its looks

WindowShot window_shot(const char* name) {
  WindowShot shot;
  Picture frame = last_frame();
  shot.image_w = frame.w;
  shot.image_h = frame.h;
  Picture& s = shot.screen;
  s.px.resize(2048 * 2048);
  if (!plat_VideoReadScreen(s.px.data(), static_cast<int32_t>(s.px.size()), &s.w, &s.h)) s.w = s.h = 0;
  s.px.resize(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
  if (s.w > 0 && frame.w > 0) {
    int64_t dx = 0, dy = 0, dw = s.w, dh = s.h;
    if (int64_t{s.w} * frame.h > int64_t{s.h} * frame.w) {
      dw = int64_t{s.h} * frame.w / frame.h;
      dx = (s.w - dw) / 2;
    } else {
      dh = int64_t{s.w} * frame.h / frame.w;
      dy = (s.h - dh) / 2;
    }
    auto near = [](uint32_t a, uint32_t b) {
      for (int32_t shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int32_t>(a >> shift & 255) - static_cast<int32_t>(b >> shift & 255)) > 12)
          return false;
      return true;
    };
    for (int64_t y = dy + 2; y < dy + dh - 2; y += 5)
      for (int64_t x = dx + 2; x < dx + dw - 2; x += 5) {
        int64_t ix = (x - dx) * frame.w / dw, iy = (y - dy) * frame.h / dh;
        bool match = false;
        for (int64_t ny = std::max<int64_t>(iy - 1, 0); ny <= std::min<int64_t>(iy + 1, frame.h - 1); ++ny)
          for (int64_t nx = std::max<int64_t>(ix - 1, 0); nx <= std::min<int64_t>(ix + 1, frame.w - 1); ++nx)
            match = match || near(s.px[y * s.w + x], frame.px[ny * frame.w + nx]);
        ++shot.compared;
        if (!match) ++shot.wrong;
      }
  }
  std::ofstream file(std::string(ZPH_BINARY_DIR) + "/first_flight_window_" + name + ".ppm", std::ios::binary);
  file << "P6\n" << s.w << " " << s.h << "\n255\n";
  for (uint32_t c : s.px) file.put(static_cast<char>(c >> 16)).put(static_cast<char>(c >> 8)).put(static_cast<char>(c));
  return shot;
}

// What the whole path looks at on its way.
struct PathSeen {
  uint32_t menu_colours = 0;      // distinct colours of the main menu's frame
  uint32_t briefing_colours = 0;  // of the briefing's frame
  int32_t briefing_header = 0;    // its header's text (header_text)
  int32_t climb_start = 0, climb_end = 0;
  bool sky_above_ground = false;  // in the pilot's view
  double menu_sound = 0, idle_sound = 0, full_sound = 0;
  uint32_t hud_pixels = 0;                           // pixels of the HUD's green in the pilot's view
  WindowShot menu_shot, briefing_shot, flight_shot;  // the real window at the same looks
};
PathSeen g_seen;

int32_t altitude() { return Player.object ? Player.object->position.y : 0; }

// Every tick of the flight: the camera stays above the terrain under it.
struct CameraWatch {
  uint32_t flight_ticks = 0, below_ground = 0;
  bool intro_seen = false;  // the start-of-flight sequence ran (its states 2 and on)
  int32_t intro_state_later = -1;
  bool normal_gains_later = false;
  bool canopy_opened = false, canopy_closed_after = false;
};
CameraWatch g_camera;
void watch_camera() {
  if (run_Screen() != &client_HostMode || !Player.object) return;
  ++g_camera.flight_ticks;
  if (view_CameraPosition.y < terrain_Height(&view_CameraPosition)) ++g_camera.below_ground;
  if (cam_IntroState >= 2) g_camera.intro_seen = true;
  if (Plane.instance) {
    if (Plane.instance->canopy.target > 0.5f) g_camera.canopy_opened = true;
    g_camera.canopy_closed_after = g_camera.canopy_opened && Plane.instance->canopy.target < 0.5f;
  }
}

// The whole path, each step waiting for its screen: the intro, the main menu, the quick missions,
// the briefing, the flight (idle, full afterburner, the stick back, the pilot's view), the abort,
// the statistics page, back through the briefing and the quick missions to the main menu's Exit.
std::vector<PathStep> whole_path() {
  const _SCREEN_DESC* menu = &mnu_MainMenu;
  const _SCREEN_DESC* quick = &mnu_QuickMisScreen;
  const _SCREEN_DESC* brief = &mnu_MisBriefScreen;
  const _SCREEN_DESC* flight = &client_HostMode;
  return {
      {menu, 40, {VK_ESCAPE}},  // the intro ends
      {menu,
       200,
       {'S'},
       0,
       0,
       [] {
         g_seen.menu_colours = colours(last_frame());
         g_seen.menu_sound = recent_sound();
         if (g_window_shots) g_seen.menu_shot = window_shot("menu");
       }},
      {quick, 80, {VK_RETURN}},
      {brief,
       80,
       {VK_RETURN},
       0,
       0,
       [] {
         Picture frame = last_frame();
         g_seen.briefing_colours = colours(frame);
         g_seen.briefing_header = header_text(frame);
         if (g_window_shots) g_seen.briefing_shot = window_shot("briefing");
       }},
      {flight, 200, {'7'}},                                                        // idle
      {flight, 120, {VK_BACK}, 0, 0, [] { g_seen.idle_sound = recent_sound(); }},  // full afterburner
      {flight,
       400,
       {0x71},
       0,
       0,
       [] {
         g_seen.full_sound = recent_sound();
         g_camera.intro_state_later = cam_IntroState;
         g_camera.normal_gains_later = cam_WantedGains.x == cam_NormalGains.x &&
                                       cam_WantedGains.y == cam_NormalGains.y && cam_WantedGains.z == cam_NormalGains.z;
       }},  // F2: the pilot's view, with the HUD
      {flight,
       40,
       {},
       VK_DOWN,
       0,
       [] {
         Picture frame = last_frame();
         g_seen.hud_pixels = hud_pixels(frame);
         g_seen.sky_above_ground = sky_over_ground(frame);
         g_seen.climb_start = altitude();
         if (g_window_shots) g_seen.flight_shot = window_shot("flight");
       }},  // the stick back
      {flight, 240, {}, 0, VK_DOWN, [] { g_seen.climb_end = altitude(); }},
      {flight, 80, {VK_ESCAPE}},  // the abort pop-up
      {flight, 40, {'Y'}},
      {flight, 80, {'1'}},         // the statistics page: fly again
      {flight, 120, {0x72}},       // F3: the follow view of the flight flown again
      {flight, 200, {VK_ESCAPE}},  // the abort pop-up
      {flight, 40, {'Y'}},
      {flight, 80, {VK_ESCAPE}},  // the statistics page: back to the briefing
      {brief, 80, {VK_ESCAPE}},
      {quick, 80, {VK_ESCAPE}},
      {menu, 80, {'E'}},
  };
}

TEST_F(FirstFlight, FromTheMainMenuThroughAQuickMissionIntoAFlightAndBack) {
  g_seen = PathSeen{};
  g_camera = CameraWatch{};
  run_.watch = watch_camera;
  int32_t code = play_path(whole_path(), 20000);
  std::printf("%s", run_.log.str().c_str());
  // The input the path gave, for tools/rewrite_expected.sh to check in as the recording.
  std::ofstream(std::string(ZPH_BINARY_DIR) + "/first_flight_input.txt")
      << "# The first flight's input as the desktop delivered it, a line an event: the game tick it was\n"
         "# taken at, the kind, and its fields (key-down and key-up: scan code, key code, modifiers;\n"
         "# text: its bytes; move: x y; button-down and button-up: button x y).\n"
      << run_.recording.str();
  EXPECT_FALSE(run_.gave_up) << "the path reached its end";
  EXPECT_EQ(run_.path_next, whole_path().size()) << "steps taken";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::exists("ZEPHR.SAV"));
  EXPECT_TRUE(the_whole_path_entered(run_.screens)) << "screens entered in order";
  EXPECT_GT(g_seen.menu_colours, 8u) << "the main menu's background";
  EXPECT_GT(g_seen.briefing_colours, 4u) << "the briefing's header and text";
  EXPECT_GT(g_seen.briefing_header, 5) << "the briefing's header: its text";
  EXPECT_LT(g_seen.briefing_header, 300) << "on its dark band";
  EXPECT_GT(g_seen.menu_sound, 50.0) << "music in the menus";
  EXPECT_GT(g_seen.full_sound, g_seen.idle_sound) << "the engine louder at full throttle than at idle";
  EXPECT_GT(g_seen.climb_end, g_seen.climb_start) << "the aircraft climbs while the stick is held back";
  EXPECT_TRUE(g_seen.sky_above_ground) << "sky above the terrain in the pilot's view";
  EXPECT_GT(g_seen.hud_pixels, 200u) << "the HUD in its green in the pilot's view";
  EXPECT_GT(g_camera.flight_ticks, 1000u);
  EXPECT_EQ(g_camera.below_ground, 0u) << "the camera stays above the terrain on every tick of the flight";
  EXPECT_TRUE(g_camera.intro_seen) << "the start-of-flight camera sequence ran";
  EXPECT_EQ(g_camera.intro_state_later, 0) << "and ended";
  EXPECT_TRUE(g_camera.normal_gains_later) << "with the normal gains";
  EXPECT_TRUE(g_camera.canopy_opened && g_camera.canopy_closed_after) << "the canopy opened and closed again";
}

// What the network layer did during the flight: the session library stays initialised, and no socket is opened
// and nothing sent or taken through a driver.
struct NetWatch {
  uint32_t flight_ticks = 0, library_ready = 0;
  uint32_t sent = 0, received = 0, hosts = 0;
};
NetWatch g_net_watch;
void watch_network() {
  if (run_Screen() != &client_HostMode) return;
  ++g_net_watch.flight_ticks;
  if (net_IsInitialised() && net_SelectedDriver() == 1) ++g_net_watch.library_ready;
  g_net_watch.sent = net_State.sent;
  g_net_watch.received = net_State.received;
  g_net_watch.hosts = plat_NetHostsOpened();
}

// The recorded input of the whole path, played back into a fresh run, gives the expected dump; the network
// library that start-up initialises costs the single-player flight nothing.
TEST_F(FirstFlight, TheRecordedInputReplaysToTheExpectedDump) {
  run_.replay = run_ReadRecording(std::string(ZPH_SOURCE_DIR) + "/tests/first_flight_input.txt");
  ASSERT_FALSE(run_.replay.empty()) << "the recording";
  g_net_watch = NetWatch{};
  const uint32_t sent = net_State.sent, received = net_State.received, hosts = plat_NetHostsOpened();
  run_.watch = watch_network;
  int32_t code = play({}, run_.replay.back().first + 4000);
  EXPECT_GT(g_net_watch.flight_ticks, 1000u);
  EXPECT_EQ(g_net_watch.library_ready, g_net_watch.flight_ticks) << "the session library initialised throughout";
  EXPECT_EQ(g_net_watch.sent, sent) << "nothing sent through a driver";
  EXPECT_EQ(g_net_watch.received, received) << "nothing taken through a driver";
  EXPECT_EQ(g_net_watch.hosts, hosts) << "no socket opened";
  std::string got = run_.text.str();
  std::ofstream(std::string(ZPH_BINARY_DIR) + "/first_flight_dump.txt") << got;
  EXPECT_FALSE(run_.gave_up) << "the replay ends by the main menu's exit";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(run_.replay_next, run_.replay.size()) << "every recorded event played";
  EXPECT_TRUE(the_whole_path_entered(run_.screens)) << "the replay goes the whole path";
  std::string want = run_ReadFile(std::string(ZPH_SOURCE_DIR) + "/tests/first_flight_expected.txt");
  EXPECT_TRUE(got == want)
      << "the replay's dump (build/first_flight_dump.txt) against "
         "tests/first_flight_expected.txt; - expected, + replayed:\n"
      << run_LineDiff(want, got)
      << "A change that means to alter the first flight rewrites it: tools/rewrite_expected.sh build";
}

// Under the virtual X server the whole path runs in a real window, which is read back at the main
// menu, the briefing and in flight: it shows each presented picture whole, scaled to the window.
TEST_F(FirstFlight, TheRealWindowShowsTheMainMenuTheBriefingAndTheFlight) {
  if (!real_window()) GTEST_SKIP() << "runs in a real window under the virtual X server (first_flight_real_window)";
  g_seen = PathSeen{};
  g_window_shots = true;
  int32_t code = play_path(whole_path(), 20000);
  g_window_shots = false;
  EXPECT_FALSE(run_.gave_up) << "the path reached its end";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(the_whole_path_entered(run_.screens)) << "screens entered in order";
  const struct {
    const char* name;
    const WindowShot& shot;
  } shots[] = {{"menu", g_seen.menu_shot}, {"briefing", g_seen.briefing_shot}, {"flight", g_seen.flight_shot}};
  for (const auto& row : shots) {
    EXPECT_GT(row.shot.screen.w, 0) << row.name << ": the window read back";
    EXPECT_GT(row.shot.image_w, 0) << row.name << ": an image presented";
    EXPECT_GT(row.shot.compared, 5000) << row.name << ": the picture covers the window";
    EXPECT_LT(row.shot.wrong, row.shot.compared / 100 + 1) << row.name << ": the window shows the picture, scaled";
  }
  EXPECT_GT(colours(g_seen.menu_shot.screen), 8u) << "the main menu's background";
  EXPECT_GT(colours(g_seen.briefing_shot.screen), 4u) << "the briefing's header and text";
  EXPECT_GT(header_text(g_seen.briefing_shot.screen), 5) << "the briefing's header: its text";
  EXPECT_LT(header_text(g_seen.briefing_shot.screen), 300) << "on its dark band";
  EXPECT_TRUE(sky_over_ground(g_seen.flight_shot.screen)) << "sky above the terrain";
  EXPECT_GT(hud_pixels(g_seen.flight_shot.screen), 200u) << "the HUD in its green";
}

}  // namespace
