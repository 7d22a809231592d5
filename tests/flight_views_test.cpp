// The flight's views end to end: the whole program run in a copy of the demo installation on
// the virtual clock, from the main menu into the first quick mission in host mode; after a
// take-off and a climb the cockpit and follow views are selected by their keys and the frames
// they present are read back (and, in a real window, what the window shows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "cockpit/pit.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "frontend/mnu.h"
#include "graphics/gfx_colour.h"
#include "graphics/pal.h"
#include "graphics/sky.h"
#include "platform/plat_audio.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"
#include "world/dcb.h"
#include "world/pak.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kF1 = 0x70, kF3 = 0x72;  // the cockpit and follow views' keys

using Picture = RunPicture;

Picture kept_frame() { return run_KeptFrame(); }

Picture window_picture() { return run_WindowPicture(); }

// A 16-bit pixel of the display's format as the 0x00RRGGBB value's top bits compare: both
// sides reduced to the bits of the 16-bit format (taken from the display's current format).
struct Format16 {
  uint32_t mask[3] = {}, shift[3] = {}, bits[3] = {};
  static Format16 current() {
    Format16 f;
    const uint16_t m[3] = {gfx_RgbToPixel16(255, 0, 0), gfx_RgbToPixel16(0, 255, 0), gfx_RgbToPixel16(0, 0, 255)};
    for (int32_t c = 0; c < 3; ++c) {
      f.mask[c] = m[c];
      f.shift[c] = m[c] ? uint32_t(__builtin_ctz(m[c])) : 0;
      f.bits[c] = uint32_t(__builtin_popcount(m[c]));
    }
    return f;
  }
  uint32_t key16(uint16_t p) const {
    uint32_t k = 0;
    for (int32_t c = 0; c < 3; ++c) k = k << 8 | ((p & mask[c]) >> shift[c]);
    return k;
  }
  uint32_t key24(uint32_t rgb) const {
    const uint32_t v[3] = {rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255};
    uint32_t k = 0;
    for (int32_t c = 0; c < 3; ++c) k = k << 8 | (v[c] >> (8 - bits[c]));
    return k;
  }
};

// The nearest entry (1-255) of a palette to a colour.
int32_t nearest(const uint8_t* palette, uint32_t rgb) {
  int32_t best = 1, best_d = 1 << 30;
  for (int32_t i = 1; i < 256; ++i) {
    int32_t dr = int32_t(rgb & 255) - palette[i * 3], dg = int32_t(rgb >> 8 & 255) - palette[i * 3 + 1],
            db = int32_t(rgb >> 16 & 255) - palette[i * 3 + 2];
    int32_t d = dr * dr + dg * dg + db * db;
    if (d < best_d) best_d = d, best = i;
  }
  return best;
}

// The pixels a colour can take when lit: the palette's light rows of its nearest entry, from the
// first row above black up to full light. Without_black leaves out what black reaches, so that a
// colour lost on its way to the drawing (shown as black's rows) is not taken for this one.
std::set<uint32_t> lit_colours(const PALREF* palette, uint32_t rgb, const Format16& f, bool without_black) {
  std::set<uint32_t> out, black;
  int32_t index = nearest(palette->palette, rgb);
  for (int32_t row = 1; row < 32; ++row) out.insert(f.key16(palette->light[row * 256 + index]));
  int32_t dark = nearest(palette->palette, 0);
  if (without_black)
    for (int32_t row = 0; row < 64; ++row) black.insert(f.key16(palette->light[row * 256 + dark]));
  black.insert(f.key24(0));
  for (uint32_t k : black) out.erase(k);
  return out;
}

// The colours of every material of the model's nearest level of detail, as the content gave
// them (the loaded value keeps them above its palette index), and those a textured material's picture shows.
std::vector<uint32_t> material_colours(const _PAK_HEADER* model) {
  std::vector<uint32_t> out;
  const _PAK_PART_LIST* list = model->lods[0].parts;
  for (uint32_t p = 0; p < list->part_count; ++p) {
    const _PAK_MESH* mesh = list->parts[p].mesh;
    for (int32_t i = 0; i < mesh->material_count; ++i) {
      const _PAK_MESH_MATERIAL& m = mesh->materials[i];
      std::vector<uint32_t> colours;
      if (!(m.flags & PAK_MAT_TEXTURED)) {
        colours.push_back(m.colour >> 8 & 0xFFFFFF);
      } else if (m.texture && m.texture->pixels && model->palette) {
        // A textured material (the cockpit's instrument faces): the colours its picture shows.
        std::set<uint8_t> indices(m.texture->pixels, m.texture->pixels + m.texture->width * m.texture->height);
        for (uint8_t index : indices) {
          const uint8_t* c = model->palette->palette + index * 3;
          colours.push_back(uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16);
        }
      }
      for (uint32_t rgb : colours) {
        bool known = false;
        for (uint32_t c : out) known = known || c == rgb;
        if (!known) out.push_back(rgb);
      }
    }
  }
  return out;
}

// What the run saw when it looked.
struct Seen {
  Format16 format;                               // the display's 16-bit format while it flew
  Picture follow, cockpit;                       // the frames presented
  Picture follow_window, cockpit_window;         // what the window showed (a real window only)
  std::vector<std::set<uint32_t>> jet;           // the jet's lit colours, one set a material colour
  std::set<uint32_t> cockpit_model;              // the cockpit model's lit colours
  std::set<uint32_t> sky;                        // the sky's ramps
  uint32_t follow_slot = 99, cockpit_slot = 99;  // the view kinds shown
};
Seen g_seen;
bool g_window = false;

uint32_t shown_kind() {
  for (uint32_t k = 0; k < VIEW_KINDS; ++k)
    if (view_Slots[k] && view_Slots[k] == view_Slot) return k;
  return 99;
}

void look_at_cockpit() {
  const Format16& f = g_seen.format = Format16::current();
  g_seen.cockpit = kept_frame();
  if (g_window) g_seen.cockpit_window = window_picture();
  g_seen.cockpit_slot = shown_kind();
  if (pit_CockpitModel && pit_CockpitModel->palette)
    for (uint32_t rgb : material_colours(pit_CockpitModel))
      for (uint32_t k : lit_colours(pit_CockpitModel->palette, rgb, f, false)) g_seen.cockpit_model.insert(k);
}

void look_at_follow() {
  const Format16& f = g_seen.format = Format16::current();
  g_seen.follow = kept_frame();
  if (g_window) g_seen.follow_window = window_picture();
  g_seen.follow_slot = shown_kind();
  const DCB* jet = Player.object;
  if (jet && jet->model && jet->model->palette)
    for (uint32_t rgb : material_colours(jet->model))
      g_seen.jet.push_back(lit_colours(jet->model->palette, rgb, f, true));
  for (const _SKY_RAMP* r : {&sky_CloudRamp, &sky_SkyBelowRamp})
    for (int32_t i = 0; i < r->count; ++i) {
      g_seen.sky.insert(f.key16(uint16_t(r->pair16[i])));
      g_seen.sky.insert(f.key16(uint16_t(r->pair16[i] >> 16)));
    }
}

// A run in a copy of the demo installation of its own.
class FlightViews : public DemoCopy {
 protected:
  void SetUp() override {
    DemoCopy::SetUp();
    g_seen = Seen{};
  }
  void TearDown() override {
    g_window = false;
    DemoCopy::TearDown();
  }

  // The menus into the quick mission, full throttle with the afterburner, the stick back for a
  // climb, then the cockpit view and the follow view, each by its key and looked at a second later.
  void fly() {
    const _SCREEN_DESC* flight = &client_HostMode;
    run_.path = {
        {&mnu_MainMenu, 40, {VK_ESCAPE}},  // the intro ends
        {&mnu_MainMenu, 200, {'S'}},
        {&mnu_QuickMisScreen, 80, {VK_RETURN}},
        {&mnu_MisBriefScreen, 80, {VK_RETURN}},
        {flight, 200, {'7'}},
        {flight, 120, {VK_BACK}},
        {flight, 400, {}, VK_DOWN},
        {flight, 240, {kF1}, 0, 0, [] { plat_TestKeyEvent(app_State.main_window, VK_DOWN, false); }},
        {flight, 40, {kF3}, 0, 0, look_at_cockpit},
        {flight, 40, {}, 0, 0, look_at_follow},
    };
    run_.give_up_tick = 20000;
    run_.close_at_path_end = true;
    code_ = run_Play(&run_);
  }

  WholeRun run_;
  int32_t code_ = -1;
};

// Samples of a picture between the caption and the status line, every step pixels.
constexpr int32_t kTop = 32, kBottom = 456;

// The follow view: the jet near the middle in its colours; around it, in every sampled column,
// sky at the top and the ground at the bottom, and going down no sky below the first ground.
void check_follow(const Picture& p, const Seen& seen) {
  ASSERT_EQ(p.w, 640);
  ASSERT_EQ(p.h, 480);
  const Format16& f = seen.format;
  // A pixel of the jet, and the material whose colours alone it has (-1: none, or shared).
  auto jet_pixel = [&](uint32_t key, int32_t* own) {
    int32_t found = 0;
    *own = -1;
    for (size_t m = 0; m < seen.jet.size(); ++m)
      if (seen.jet[m].count(key)) ++found, *own = int32_t(m);
    if (found != 1) *own = -1;
    return found > 0;
  };
  std::vector<int32_t> per_material(seen.jet.size(), 0);
  int64_t sum_x = 0, sum_y = 0, count = 0;
  int32_t x0 = 640, y0 = 480, x1 = -1, y1 = -1;
  for (int32_t y = kTop; y < kBottom; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      int32_t own;
      if (!jet_pixel(f.key24(p.at(x, y)), &own)) continue;
      if (own >= 0) ++per_material[own];
      sum_x += x, sum_y += y, ++count;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  ASSERT_GT(count, 1000) << "the jet is in the picture";
  EXPECT_NEAR(double(sum_x) / count, 320, 107) << "the jet in the middle third across";
  EXPECT_NEAR(double(sum_y) / count, 240, 80) << "and down";
  int32_t colours_shown = 0;
  for (int32_t n : per_material) colours_shown += n >= 20 ? 1 : 0;
  EXPECT_GE(colours_shown, 2) << "the jet in more than one of its colours";

  // Sky and ground outside the jet's box (which holds its darkest parts too).
  x0 -= 8, y0 -= 8, x1 += 8, y1 += 8;
  int32_t columns = 0, sky_on_top = 0, ground_at_bottom = 0, sky_under_ground = 0, ground_above = 0;
  for (int32_t x = 4; x < 640; x += 12) {
    ++columns;
    bool ground_seen = false;
    for (int32_t y = kTop; y < kBottom; y += 4) {
      if (x >= x0 && x <= x1 && y >= y0 && y <= y1) continue;
      bool sky = seen.sky.count(f.key24(p.at(x, y))) != 0;
      if (y == kTop && sky) ++sky_on_top;
      if (!sky && y < kTop + 40) ++ground_above;
      if (!sky) ground_seen = true;
      if (sky && ground_seen) ++sky_under_ground;
    }
    uint32_t bottom = p.at(x, kBottom - 4);
    if (!seen.sky.count(f.key24(bottom)) && bottom != 0) ++ground_at_bottom;
  }
  EXPECT_EQ(sky_on_top, columns) << "sky at the top of every column";
  EXPECT_EQ(ground_above, 0) << "nothing but sky near the top";
  EXPECT_EQ(ground_at_bottom, columns) << "the ground at the bottom of every column";
  EXPECT_EQ(sky_under_ground, 0) << "no sky below the horizon";
}

// The cockpit view: the cockpit model fills the lower middle, the sky shows above it.
void check_cockpit(const Picture& p, const Seen& seen) {
  ASSERT_EQ(p.w, 640);
  ASSERT_EQ(p.h, 480);
  ASSERT_FALSE(seen.cockpit_model.empty());
  const Format16& f = seen.format;
  int32_t panel = 0, lower = 0, sky = 0, upper = 0;
  for (int32_t y = kTop; y < kBottom; y += 6)
    for (int32_t x = 8; x < 632; x += 8) {
      uint32_t key = f.key24(p.at(x, y));
      if (y > 330 && x > 160 && x < 480) {
        ++lower;
        if (seen.cockpit_model.count(key)) ++panel;
      }
      if (y < 80) {
        ++upper;
        if (seen.sky.count(key)) ++sky;
      }
    }
  EXPECT_GT(panel, lower * 3 / 4) << "the cockpit model fills the lower middle";
  EXPECT_GT(sky, upper / 2) << "the sky above the panel";
}

// The window shows what was presented: every sampled pixel within a step of its colour.
void check_window(const Picture& window, const Picture& kept) {
  ASSERT_EQ(window.w, kept.w);
  ASSERT_EQ(window.h, kept.h);
  int32_t compared = 0, wrong = 0;
  for (int32_t y = 1; y < kept.h; y += 7)
    for (int32_t x = 2; x < kept.w; x += 9) {
      uint32_t a = window.at(x, y), b = kept.at(x, y);
      for (int32_t s = 0; s < 24; s += 8)
        if (std::abs(int32_t(a >> s & 255) - int32_t(b >> s & 255)) > 9) ++wrong;
      ++compared;
    }
  EXPECT_GT(compared, 4000);
  EXPECT_EQ(wrong, 0);
}

TEST_F(FlightViews, TheFollowViewShowsTheJetBetweenSkyAndGroundAndTheCockpitViewItsCockpit) {
  fly();
  EXPECT_FALSE(run_.gave_up);
  EXPECT_EQ(run_.path_next, run_.path.size()) << "steps taken";
  EXPECT_EQ(code_, 0);
  EXPECT_EQ(g_seen.cockpit_slot, uint32_t(VIEW_KIND_COCKPIT));
  EXPECT_EQ(g_seen.follow_slot, uint32_t(VIEW_KIND_FOLLOW));
  check_follow(g_seen.follow, g_seen);
  check_cockpit(g_seen.cockpit, g_seen);
}

// Under the virtual X server (ctest's flight_views_real_window).
TEST_F(FlightViews, TheRealWindowShowsTheFollowAndCockpitViews) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs a display (run under a virtual X server)";
  g_window = true;
  // Windowed menus and flight, from the settings file: the window shows the frame unscaled.
  settings_SetDefaults();
  settings_Current.windowed_menus = 1;
  settings_Current.screen_size = 0;
  uint8_t bytes[SETTINGS_SIZE];
  settings_Encode(settings_Current, bytes);
  testkit_WriteFile("ZEPHR.SAV", std::vector<uint8_t>(bytes, bytes + SETTINGS_SIZE));
  fly();
  EXPECT_EQ(run_.path_next, run_.path.size()) << "steps taken";
  EXPECT_EQ(code_, 0);
  check_window(g_seen.follow_window, g_seen.follow);
  check_window(g_seen.cockpit_window, g_seen.cockpit);
  check_follow(g_seen.follow, g_seen);
  check_cockpit(g_seen.cockpit, g_seen);
}

}  // namespace
