// The aircraft's stores in the running program: the whole game in a copy of the demo installation, from the main
// menu through the first quick mission's briefing into the flight. The flight's ordnance manager holds the
// description's panels and mounts, the start-up message carries them, their mass lengthens the take-off roll, and
// the toggle of the store models shows them under the wings in the follow view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "combat/acft.h"
#include "combat/stores/ord.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "frontend/mnu.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/testkit_dirs.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"
#include "world/dcb.h"

namespace {

constexpr uint32_t kF3 = 0x72, kBackslash = 0xdc, kShift = 0x10, kControl = 0x11;

using Picture = RunPicture;

Picture kept_frame() { return run_KeptFrame(); }

Picture window_picture() { return run_WindowPicture(); }

void keep(const Picture& p, const std::string& name) {
  std::ofstream file(std::string(ZPH_BINARY_DIR) + "/" + name, std::ios::binary);
  file << "P6\n" << p.w << " " << p.h << "\n255\n";
  for (uint32_t v : p.px) file.put(char(v >> 16 & 255)).put(char(v >> 8 & 255)).put(char(v & 255));
}

// The missiles' red: strong red, little green and blue (the jet is grey, the ground green and brown).
bool store_red(uint32_t v) {
  const int32_t r = v >> 16 & 255, g = v >> 8 & 255, b = v & 255;
  return r > 110 && g * 2 < r && b * 2 < r;
}

// Where the store-coloured pixels lie: their count and how many lie left and right of the picture's middle.
struct RedPixels {
  int32_t count = 0, left = 0, right = 0;
};
RedPixels red_pixels(const Picture& p) {
  RedPixels out;
  for (int32_t y = 32; y < p.h - 24; ++y)
    for (int32_t x = 0; x < p.w; ++x) {
      if (!store_red(p.at(x, y))) continue;
      ++out.count;
      (x < p.w / 2 ? out.left : out.right)++;
    }
  return out;
}

// The take-off roll of one flight: the tick the aircraft passed 250 km/h and how far it had rolled.
struct Roll {
  int32_t start_z = 0, ticks = -1, distance = -1, on_afterburner = 0;
  bool rolling = false;
};

// What the run saw.
struct Seen {
  struct Mount {
    int32_t station, type, count;
    float weight, fuel;
    bool in_panel, has_model;
  };
  std::vector<int32_t> panel_types, panel_counts;
  std::vector<Mount> mounts;
  float mass = -1, total_fuel = -1;
  Picture plain, shown, shown_window;
  Roll rolls[3];  // by the flight's number, 1 and 2
};
Seen g_seen;
bool g_window = false;

void look_at_stores() {
  const _ORDNANCE_MANAGER* m = ord_Current();
  if (!m) return;
  for (const _ORDNANCE_PANEL* p = m->panels.head; p; p = p->next) {
    g_seen.panel_types.push_back(p->weapon_type);
    g_seen.panel_counts.push_back(p->count);
  }
  for (const _ORDNANCE_MOUNT* mount = m->mounts.head; mount; mount = mount->next)
    g_seen.mounts.push_back({mount->station, mount->weapon_type, mount->count, mount->weight, mount->fuel,
                             mount->panel != nullptr, mount->store_model != nullptr});
  g_seen.mass = m->mass;
  g_seen.total_fuel = m->total_fuel;
}

void hold_modifiers() {
  plat_TestKeyEvent(app_State.main_window, kControl, true);
  plat_TestKeyEvent(app_State.main_window, kShift, true);
}
void look_plain() { g_seen.plain = kept_frame(); }
void look_shown() {
  plat_TestKeyEvent(app_State.main_window, kShift, false);
  plat_TestKeyEvent(app_State.main_window, kControl, false);
  g_seen.shown = kept_frame();
  if (g_window) g_seen.shown_window = window_picture();
}

// The description a flight is to carry, put in place at the briefing just before its accept starts the flight.
void describe_loaded() { acft_ZephrDescribeChoice(&PlayerDescription, 1); }
void describe_empty() { acft_ZephrDescribeChoice(&PlayerDescription, 0); }

// Once a tick: the roll on the afterburner up to 250 km/h of the flight under way.
void watch_roll() {
  const uint32_t flight = run_Current().flights;
  if (!run_InFlight() || !Plane.instance || !Player.object || flight < 1 || flight > 2) return;
  Roll& roll = g_seen.rolls[flight];
  if (Plane.instance->engines[0].afterburner_flow > 0.1f && !roll.rolling) {
    roll.rolling = true;
    roll.start_z = Player.object->position.z;
  }
  if (!roll.rolling || roll.ticks >= 0) return;
  ++roll.on_afterburner;
  if (Plane.instance->speed_kmh >= 250.0f) {
    roll.ticks = roll.on_afterburner;
    roll.distance = std::abs(Player.object->position.z - roll.start_z);
  }
}

class StoresFlight : public DemoCopy {
 protected:
  void SetUp() override {
    DemoCopy::SetUp();
    g_seen = Seen{};
  }
  void TearDown() override {
    g_window = false;
    DemoCopy::TearDown();
  }
  // The menus into the quick mission's briefing, where the description is put in place, and its accept.
  static std::vector<PathStep> into_flight() {
    return {
        {&mnu_MainMenu, 40, {VK_ESCAPE}},  // the intro ends
        {&mnu_MainMenu, 200, {'S'}},
        {&mnu_QuickMisScreen, 80, {VK_RETURN}},
        {&mnu_MisBriefScreen, 80, {VK_RETURN}, 0, 0, describe_loaded},
    };
  }
  // Out of the flight and the menus by their keys, so that the program ends as a player ends it: the abort pop-up,
  // its yes, the statistics page back to the briefing, back to the quick missions and the main menu, Exit.
  static void leave_flight(std::vector<PathStep>* path) {
    const _SCREEN_DESC* flight = &client_HostMode;
    for (const PathStep& step : {PathStep{flight, 40, {VK_ESCAPE}}, PathStep{flight, 40, {'Y'}},
                                 PathStep{flight, 80, {VK_ESCAPE}}, PathStep{&mnu_MisBriefScreen, 80, {VK_ESCAPE}},
                                 PathStep{&mnu_QuickMisScreen, 80, {VK_ESCAPE}}, PathStep{&mnu_MainMenu, 80, {'E'}}})
      path->push_back(step);
  }
  int32_t play(const char* words = "MANY") {
    leave_flight(&run_.path);
    run_.give_up_tick = 20000;
    return run_Play(&run_, words);
  }
  WholeRun run_;
};

TEST_F(StoresFlight, TheFlightCarriesItsDescriptionsPanelsAndMountsAndTheStartUpMessageThem) {
  run_.path = into_flight();
  run_.path.push_back({&client_HostMode, 200, {}, 0, 0, look_at_stores});
  ASSERT_EQ(play("MANY STARTUP"), 0);
  ASSERT_EQ(run_.path_next, run_.path.size()) << run_.log.str();
  // The cannon first, then by category: long-range air-to-air, air-to-ground, bombs, tanks.
  EXPECT_EQ(g_seen.panel_types, (std::vector<int32_t>{28, 19, 25, 36, 11}));
  EXPECT_EQ(g_seen.panel_counts, (std::vector<int32_t>{150, 4, 2, 0, 0}));
  ASSERT_EQ(g_seen.mounts.size(), 6u);
  const int32_t stations[6] = {72, 61, 73, 62, 79, 68}, types[6] = {19, 19, 19, 19, 25, 25};
  for (size_t i = 0; i < 6; ++i) {
    const Seen::Mount& m = g_seen.mounts[i];
    EXPECT_EQ(m.station, stations[i]) << i;
    EXPECT_EQ(m.type, types[i]) << i;
    EXPECT_EQ(m.count, 1) << i;
    EXPECT_FLOAT_EQ(m.weight, types[i] == 19 ? 254.0f : 660.0f) << i;
    EXPECT_FLOAT_EQ(m.fuel, 0.0f) << i;
    EXPECT_TRUE(m.in_panel) << i;
    EXPECT_TRUE(m.has_model) << i << ": its model file loaded";
  }
  EXPECT_FLOAT_EQ(g_seen.mass, 4 * 254.0f + 2 * 660.0f);
  EXPECT_LE(g_seen.total_fuel, 3556.0f);
  EXPECT_GT(g_seen.total_fuel, 3500.0f);
  // The client's start-up dump counts the same.
  std::ifstream dump(dir_ / "_start_c.txt");
  ASSERT_TRUE(dump.good());
  std::stringstream text;
  text << dump.rdbuf();
  EXPECT_NE(text.str().find("player_description.num_ordnance_panels = 5"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("player_description.num_ordnance_mounts = 6"), std::string::npos);
  EXPECT_NE(text.str().find("player_description.ordnance_mount_description[5]"), std::string::npos);
}

// Two flights of one run: the description's stores, then, after the abort and back at the briefing, none.
TEST_F(StoresFlight, TheStoresMassLengthensTheTakeOffRoll) {
  const _SCREEN_DESC* flight = &client_HostMode;
  run_.path = into_flight();
  for (void (*next)() : {describe_empty, static_cast<void (*)()>(nullptr)}) {
    run_.path.push_back({flight, 200, {'7'}});
    run_.path.push_back({flight, 120, {VK_BACK}});
    run_.path.push_back({flight, 600, {}});
    if (!next) break;
    run_.path.push_back({flight, 40, {VK_ESCAPE}});  // the abort pop-up
    run_.path.push_back({flight, 40, {'Y'}});
    run_.path.push_back({flight, 80, {VK_ESCAPE}});  // the statistics page: back to the briefing
    run_.path.push_back({&mnu_MisBriefScreen, 80, {VK_RETURN}, 0, 0, next});
  }
  run_.watch = watch_roll;
  ASSERT_EQ(play(), 0);
  ASSERT_EQ(run_.path_next, run_.path.size()) << run_.log.str();
  EXPECT_EQ(run_.flights, 2u);
  const Roll &loaded = g_seen.rolls[1], &empty = g_seen.rolls[2];
  ASSERT_GT(loaded.ticks, 0);
  ASSERT_GT(empty.ticks, 0);
  EXPECT_GT(loaded.ticks, empty.ticks) << "longer on the afterburner up to 250 km/h";
  EXPECT_GT(loaded.distance, empty.distance) << "and further down the runway";
  std::printf("take-off roll to 250 km/h: %d ticks, %d units with the stores; %d ticks, %d units without\n",
              loaded.ticks, loaded.distance, empty.ticks, empty.distance);
}

// The follow view before and after TOGGLE_ORDNANCES (Ctrl+Shift+Backslash); the picture with the stores is kept in
// the build folder.
void fly_to_the_stores(StoresFlight* test, WholeRun* run) {
  (void)test;
  run->path.push_back({&client_HostMode, 200, {kF3}});
  run->path.push_back({&client_HostMode, 40, {}, 0, 0, look_plain});
  run->path.push_back({&client_HostMode, 1, {}, 0, 0, hold_modifiers});
  run->path.push_back({&client_HostMode, 1, {kBackslash}});
  run->path.push_back({&client_HostMode, 40, {}, 0, 0, look_shown});
}

void check_stores_shown(const Seen& seen) {
  ASSERT_EQ(seen.plain.w, 640);
  ASSERT_EQ(seen.shown.w, 640);
  const RedPixels plain = red_pixels(seen.plain), shown = red_pixels(seen.shown);
  EXPECT_LT(plain.count, 40) << "without the toggle the jet as before: no store models";
  EXPECT_GT(shown.count, plain.count + 150) << "the store models under the wings";
  EXPECT_GT(shown.left, plain.left + 50) << "on the left wing";
  EXPECT_GT(shown.right, plain.right + 50) << "and on the right";
}

TEST_F(StoresFlight, TheToggleShowsTheStoreModelsUnderTheWingsInTheFollowView) {
  run_.path = into_flight();
  fly_to_the_stores(this, &run_);
  ASSERT_EQ(play(), 0);
  ASSERT_EQ(run_.path_next, run_.path.size()) << run_.log.str();
  keep(g_seen.plain, "stores_follow_plain.ppm");
  keep(g_seen.shown, "stores_follow_shown.ppm");
  check_stores_shown(g_seen);
}

// Under the virtual X server (ctest's stores_flight_real_window).
TEST_F(StoresFlight, TheRealWindowShowsTheStoreModels) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs a display (run under a virtual X server)";
  g_window = true;
  run_.path = into_flight();
  fly_to_the_stores(this, &run_);
  ASSERT_EQ(play(), 0);
  ASSERT_EQ(run_.path_next, run_.path.size()) << run_.log.str();
  keep(g_seen.shown_window, "stores_follow_window.ppm");
  ASSERT_GT(g_seen.shown_window.w, 0);
  const RedPixels window = red_pixels(g_seen.shown_window);
  EXPECT_GT(window.left, 50);
  EXPECT_GT(window.right, 50);
  check_stores_shown(g_seen);
}

}  // namespace
