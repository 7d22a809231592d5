// The in-flight layer in the running program: the whole game run headless in a copy of the demo installation, on
// the virtual clock, full screen, into the first quick mission. The level loading draws the wait text over its
// picture; the kept frames show a timed message in the lower middle until it expires, the key help, the HUD in its
// colour where the warp puts its strokes in the pilot's view, the pause page, the abort menu over the paused world and
// the statistics page after a confirmed abort; the mission flown again starts without a page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/state.h"
#include "cockpit/hud/hud.h"
#include "cockpit/input/inmap.h"
#include "cockpit/overlay/ovl.h"
#include "cockpit/overlay/wait.h"
#include "flight/model/level_load.h"
#include "frontend/mnu.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/frame.h"
#include "graphics/gfx_colour.h"
#include "graphics/gfx_context.h"
#include "platform/plat_audio.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "session/net/gamemode.h"
#include "session/server.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "tests/demo_fixture.h"
#include "tests/run_harness.h"

namespace fs = std::filesystem;

namespace {

// The level loading's wait texts as it draws them over the loading picture: for each call, the white pixels in the
// rows of the first line and the picture's pixels elsewhere on the screen.
struct WaitSeen {
  int32_t calls = 0;
  int32_t text_pixels[2] = {0, 0};
  int32_t picture_pixels[2] = {0, 0};
};
WaitSeen g_wait;

void watch_wait_text(const _FONT* font) {
  ovl_WaitTextDraw(font);
  const _SCREEN_VIEW& v = disp_ScreenView;
  if (g_wait.calls < 2 && v.pixels && v.bytes == 2) {
    const uint16_t white = gfx_RgbToPixel16(255, 255, 255);
    const int32_t top = v.height - 80;
    for (int32_t y = 0; y < v.height; ++y)
      for (int32_t x = 0; x < v.width; ++x) {
        uint16_t p;
        std::memcpy(&p, v.pixels + y * v.pitch + x * 2, 2);
        if (y >= top && y < top + font->height && p == white)
          ++g_wait.text_pixels[g_wait.calls];
        else if (y < top - 20 && p != 0)
          ++g_wait.picture_pixels[g_wait.calls];
      }
  }
  ++g_wait.calls;
}

void on_enter(const _SCREEN_DESC*) {
  // Start-up has filled the hooks by the first screen.
  if (level_Hooks.wait_text == ovl_WaitTextDraw) level_Hooks.wait_text = watch_wait_text;
}

// The kept frame, its pixels as 16-bit 5-6-5 values (the flight draws in 16 bits).
struct Frame {
  int32_t w = 0, h = 0;
  std::vector<uint16_t> p;
  uint16_t at(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w && y < h ? p[y * w + x] : 0; }
  // Pixels of the rectangle (inclusive) equal to the value.
  int32_t count(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t value) const {
    int32_t n = 0;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) n += at(x, y) == value;
    return n;
  }
  // Mean brightness (sum of the three channels' top bits) of the rectangle, leaving out the pixels of one colour
  // (a text drawn over it) when one is given.
  double brightness(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t without = -1) const {
    double sum = 0;
    int32_t n = 0;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) {
        const uint16_t v = at(x, y);
        if (v == without) continue;
        sum += (v >> 11) * 2 + (v >> 5 & 63) + (v & 31) * 2;
        ++n;
      }
    return n ? sum / n : 0;
  }
  // Pixels of the rectangle that differ from the other frame's.
  int32_t differing(const Frame& o, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    int32_t n = 0;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) n += at(x, y) != o.at(x, y);
    return n;
  }
};

// The kept frame, or with window the picture the real window shows (empty without one).
Frame kept_frame(bool window = false) {
  Frame f;
  std::vector<uint32_t> rgb(2048 * 1536);
  const int32_t capacity = static_cast<int32_t>(rgb.size());
  if (!(window ? plat_VideoReadScreen(rgb.data(), capacity, &f.w, &f.h)
               : plat_VideoLastFrame(rgb.data(), capacity, &f.w, &f.h)))
    return Frame{};
  f.p.resize(static_cast<size_t>(f.w) * f.h);
  for (size_t i = 0; i < f.p.size(); ++i) {
    const uint32_t c = rgb[i];
    f.p[i] = static_cast<uint16_t>((c >> 19 & 31) << 11 | (c >> 10 & 63) << 5 | (c >> 3 & 31));
  }
  return f;
}

// The pixel value of a 2-D colour code.
uint16_t code_pixel(int32_t code) {
  return static_cast<uint16_t>(gfx_Context.colours[gfx_Context.colour_codes[code] & 31].pixel);
}

// The HUD strokes of the last frame on the screen (pixels), grouped as the pass draws them: the ladder's lines, the
// flight-path marker's, the waterline's, and the heading box's.
struct Segment {
  float x0, y0, x1, y1;
  bool visible;  // some of it lies inside the clip window
};
struct HudStrokes {
  uint32_t frame = 0;
  bool symbol_seen = false;             // the first symbol (a tape's box) ends the ladder and waterline part
  std::vector<Segment> before_symbols;  // ladder, then the marker's 3 lines, then the waterline's 6
  std::vector<Segment> heading_box;
};
HudStrokes g_strokes;

void new_frame_check() {
  if (g_strokes.frame == frame_Counter) return;
  g_strokes = HudStrokes{};
  g_strokes.frame = frame_Counter;
}

// A line in the warp's units, clipped and placed as the warp places it (every line is kept, so that the pass's
// order tells the elements apart).
void add_warped(std::vector<Segment>* to, float u0, float v0, float u1, float v1) {
  Segment s{};
  s.visible = draw_ClipWarpedLine(&u0, &v0, &u1, &v1) == 0;
  draw_WarpPoint(&s.x0, &s.y0, u0, v0);
  draw_WarpPoint(&s.x1, &s.y1, u1, v1);
  to->push_back(s);
}

void probe_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  new_frame_check();
  if (g_strokes.symbol_seen) return;
  add_warped(&g_strokes.before_symbols, float(x0 * 2), float(y0 * 2), float(x1 * 2), float(y1 * 2));
}

void probe_symbol(const _HUD_SYMBOL* symbol, int32_t ax, int32_t ay) {
  new_frame_check();
  g_strokes.symbol_seen = true;
  if (symbol != hud_SymHeadingBox) return;
  int32_t px = ax, py = ay;
  for (const _HUD_SYMBOL* e = symbol; e->command != 2; ++e) {
    const int32_t x = ax + static_cast<int32_t>((e->x * int64_t(hud_Frame.scale_x)) >> 16);
    const int32_t y = ay + static_cast<int32_t>((e->y * int64_t(hud_Frame.scale_y)) >> 16);
    if (e->command == 1)
      add_warped(&g_strokes.heading_box, float(px * 256), float(py * 256), float(x * 256), float(y * 256));
    px = x;
    py = y;
  }
}

// Of points every 2 pixels along the segments, those with the colour within a pixel; and how many were looked at.
struct Hits {
  int32_t hit = 0, looked = 0;
};
Hits along(const Frame& f, const std::vector<Segment>& segments, uint16_t colour) {
  Hits h;
  for (const Segment& s : segments) {
    if (!s.visible) continue;
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const int32_t steps = 1 + static_cast<int32_t>(std::max(std::abs(dx), std::abs(dy)) / 2);
    for (int32_t i = 0; i <= steps; ++i) {
      const int32_t x = static_cast<int32_t>(s.x0 + dx * i / steps), y = static_cast<int32_t>(s.y0 + dy * i / steps);
      ++h.looked;
      h.hit += f.count(x - 1, y - 1, x + 1, y + 1, colour) > 0;
    }
  }
  return h;
}

// What the path saw.
struct Seen {
  // The message: lit pixels of its colour in the lower middle shortly after it was posted, before it expires and
  // after; the queue's length at those times.
  int32_t message_pixels[3] = {-1, -1, -1};
  int32_t message_centred[3] = {-1, -1, -1};   // of them, those in the middle half
  int32_t message_anywhere[3] = {-1, -1, -1};  // pixels of its colour in the whole frame
  int32_t message_count[3] = {-1, -1, -1};
  // The pilot's view: the HUD's colour found along the ladder, the waterline and the heading box.
  Hits ladder, waterline, heading_box;
  // Under the virtual X server: the window's picture, and of a grid of its pixels those that show the kept frame's
  // pixel under them.
  Frame window;
  int32_t window_samples = 0, window_same = 0;
  uint16_t hud_colour = 0;
  // The key help: the frame, the rows the map offers and the colour of its input texts.
  Frame key_help;
  int32_t key_help_rows = 0;
  uint16_t key_help_text_colour = 0, key_help_action_colour = 0;
  // The pages.
  int32_t page_paused = -2, page_abort = -2, page_statistics = -2, page_second_flight = -2;
  int32_t paused_word = -1;
  Frame paused, abort_menu, statistics;
  uint16_t pause_text_colour = 0;
};
Seen g_seen;

// The message box's band from (0, 210) of the 320 x 240 layout: the pixels of the message's colour.
void look_message(int32_t i) {
  const Frame f = kept_frame();
  const int32_t top = 210 * f.w / 320;
  const uint16_t colour = code_pixel(5);
  g_seen.message_pixels[i] = f.count(0, top, f.w - 1, f.h - 1, colour);
  g_seen.message_centred[i] = f.count(f.w / 4, top, f.w * 3 / 4, f.h - 1, colour);
  g_seen.message_anywhere[i] = f.count(0, 0, f.w - 1, f.h - 1, colour);
  g_seen.message_count[i] = msg_Count();
}

// A run in a copy of the demo installation of its own, with the HUD's strokes probed.
class PagesFlight : public DemoCopy {
 protected:
  void SetUp() override {
    saved_settings_ = settings_Current;
    DemoCopy::SetUp();
    hud_Probe.line = probe_line;
    hud_Probe.symbol = probe_symbol;
  }
  void TearDown() override {
    hud_Probe = {};
    DemoCopy::TearDown();
    settings_Current = saved_settings_;
  }
  int32_t play(std::vector<PathStep> path, uint32_t give_up_tick) {
    run_.path = std::move(path);
    run_.give_up_tick = give_up_tick;
    run_.entered = on_enter;
    return run_Play(&run_);
  }
  WholeRun run_;
  _SETTINGS saved_settings_;
};

constexpr uint32_t kKeys = 0xbf, kF2 = 0x71, kF3 = 0x72, kPause = 0x13, kEscape = 0x1b, kReturn = 0x0d;

TEST_F(PagesFlight, LoadingPictureMessageHudAndPagesShowInTheKeptFrames) {
  // Full screen, so that the level loading shows its picture.
  settings_SetDefaults();
  settings_Current.screen_size = 1;
  settings_Save();
  g_seen = Seen{};
  g_wait = WaitSeen{};
  const _SCREEN_DESC* menu = &mnu_MainMenu;
  const _SCREEN_DESC* quick = &mnu_QuickMisScreen;
  const _SCREEN_DESC* brief = &mnu_MisBriefScreen;
  const _SCREEN_DESC* flight = &client_HostMode;
  std::vector<PathStep> path = {
      {menu, 40, {kEscape}},  // the intro ends
      {menu, 200, {'S'}},
      {quick, 80, {kReturn}},
      {brief, 80, {kReturn}},
      {flight, 200, {kF3}},  // the follow camera's next mode, with its message
      {flight, 20, {}, 0, 0, [] { look_message(0); }},
      {flight, 360, {}, 0, 0, [] { look_message(1); }},
      {flight, 40, {kKeys}, 0, 0, [] { look_message(2); }},  // gone; the key help
      {flight,
       20,
       {kKeys, kF2},
       0,
       0,
       [] {
         g_seen.key_help = kept_frame();
         g_seen.key_help_rows = inmap_HelpRowCount();
         g_seen.key_help_text_colour = code_pixel(0);
         g_seen.key_help_action_colour = code_pixel(1);
       }},  // the pilot's view
      {flight,
       80,
       {kPause},
       0,
       0,
       [] {
         const Frame f = kept_frame();
         const uint16_t hud = static_cast<uint16_t>(gfx_PaletteLookup[hud_Colour]);
         const std::vector<Segment>& all = g_strokes.before_symbols;
         // The flight-path marker's 3 lines and the waterline's 6 end the part before the first symbol.
         const size_t tail = 9;
         if (all.size() > tail) {
           g_seen.ladder = along(f, std::vector<Segment>(all.begin(), all.end() - tail), hud);
           g_seen.waterline = along(f, std::vector<Segment>(all.end() - 6, all.end()), hud);
         }
         g_seen.heading_box = along(f, g_strokes.heading_box, hud);
         // The window shows the frame scaled to its size.
         const Frame w = kept_frame(true);
         for (int32_t y = 1; y < w.h && f.h; y += 5)
           for (int32_t x = 1; x < w.w && f.w; x += 5) {
             ++g_seen.window_samples;
             g_seen.window_same += w.at(x, y) == f.at((2 * x + 1) * f.w / (2 * w.w), (2 * y + 1) * f.h / (2 * w.h));
           }
         g_seen.window = w;
         g_seen.hud_colour = hud;
       }},
      {flight,
       40,
       {},
       0,
       0,
       [] {
         g_seen.paused = kept_frame();
         g_seen.page_paused = ovl_CurrentPageNumber();
         g_seen.paused_word = game_Paused;
         g_seen.pause_text_colour = code_pixel(5);
       }},
      {flight, 20, {kEscape}},
      {flight,
       40,
       {'Y'},
       0,
       0,
       [] {
         g_seen.abort_menu = kept_frame();
         g_seen.page_abort = ovl_CurrentPageNumber();
       }},
      {flight,
       40,
       {kEscape},
       0,
       0,
       [] {
         g_seen.statistics = kept_frame();
         g_seen.page_statistics = ovl_CurrentPageNumber();
       }},
      {brief, 80, {kReturn}},  // the mission again
      {flight, 120, {kEscape}, 0, 0, [] { g_seen.page_second_flight = ovl_CurrentPageNumber(); }},
      {flight, 40, {'Y'}},
      {flight, 40, {kEscape}},
      {brief, 80, {kEscape}},
      {quick, 80, {kEscape}},
      {menu, 80, {'E'}},
  };
  const size_t steps = path.size();
  const int32_t code = play(std::move(path), 20000);
  EXPECT_FALSE(run_.gave_up) << run_.log.str();
  EXPECT_EQ(run_.path_next, steps) << run_.log.str();
  EXPECT_EQ(code, 0);

  // The wait text over the loading picture, in both halves of the level loading (the first flight's looked at).
  EXPECT_EQ(g_wait.calls, 4) << "two flights, each the server's half and the client's";
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_GT(g_wait.text_pixels[i], 50) << i;
    EXPECT_GT(g_wait.picture_pixels[i], 10000) << i;
  }
  // The message in the lower middle, still there 380 ticks on, gone 420 ticks on.
  EXPECT_GT(g_seen.message_pixels[0], 100);
  EXPECT_GT(g_seen.message_centred[0], g_seen.message_anywhere[0] * 9 / 10) << "the message's colour is in the box";
  EXPECT_EQ(g_seen.message_count[0], 1);
  EXPECT_GT(g_seen.message_pixels[1], 100);
  EXPECT_EQ(g_seen.message_count[1], 1);
  EXPECT_LT(g_seen.message_pixels[2], g_seen.message_pixels[0] / 20);
  EXPECT_EQ(g_seen.message_count[2], 0);
  // The pilot's view: the HUD's colour along the ladder, the waterline and the heading box, where the warp put them.
  for (const Hits* h : {&g_seen.ladder, &g_seen.waterline, &g_seen.heading_box}) {
    EXPECT_GT(h->looked, 10);
    EXPECT_GT(h->hit, h->looked * 8 / 10);
  }
  // Under the virtual X server (ctest's pages_flight_real_window) the window shows the frame with its HUD.
  if (std::getenv("ZPH_PAGES_WINDOW")) {
    EXPECT_GT(g_seen.window.w, 0) << "the window was read back";
    EXPECT_GT(g_seen.window_same, g_seen.window_samples * 95 / 100);
    const Frame& w = g_seen.window;
    EXPECT_GT(w.count(0, 0, w.w - 1, w.h - 1, g_seen.hud_colour), 1000) << "the HUD's colour";
  }
  // The key help over the follow view: its box from (60, 10) darkens the world inside its left edge (between the
  // input texts that start there), its rows of the loaded map's bindings show their input texts, and no action text
  // falls below the box onto the status line.
  const Frame& keys = g_seen.key_help;
  const int32_t ks = keys.w / 320;
  EXPECT_GT(g_seen.key_help_rows, 40);
  EXPECT_LT(keys.brightness(62 * ks, 30 * ks, 70 * ks, 200 * ks, g_seen.key_help_text_colour),
            keys.brightness(50 * ks, 30 * ks, 58 * ks, 200 * ks) * 0.8);
  EXPECT_GT(keys.count(60 * ks, 10 * ks, 260 * ks, 230 * ks, g_seen.key_help_text_colour), 500);
  EXPECT_EQ(keys.count(60 * ks, 231 * ks, 260 * ks, keys.h - 1, g_seen.key_help_action_colour), 0);
  // The pause page over the paused game.
  const Frame& paused = g_seen.paused;
  const int32_t s = paused.w / 320;
  ASSERT_GT(s, 0);
  EXPECT_EQ(g_seen.page_paused, OVL_PAGE_PAUSE);
  EXPECT_EQ(g_seen.paused_word, 1);
  EXPECT_GT(paused.count(paused.w / 4, 226, paused.w * 3 / 4, 270, g_seen.pause_text_colour), 200) << "PAUSED";
  // The abort menu: its translucent box darkens the world inside (95, 108) to (225, 132).
  const Frame& abort = g_seen.abort_menu;
  EXPECT_EQ(g_seen.page_abort, OVL_PAGE_POPUP);
  EXPECT_LT(abort.brightness(96 * s, 109 * s, 224 * s, 131 * s),
            paused.brightness(96 * s, 109 * s, 224 * s, 131 * s) * 0.8);
  // The statistics page after the confirmed abort: its box from (20, 20) darkens a strip inside its left edge against
  // one outside it, which the paused frame shows alike.
  const Frame& stats = g_seen.statistics;
  EXPECT_EQ(g_seen.page_statistics, OVL_PAGE_STATISTICS);
  auto edge_ratio = [s](const Frame& f) {
    return f.brightness(22 * s, 60 * s, 30 * s, 200 * s) / f.brightness(10 * s, 60 * s, 18 * s, 200 * s);
  };
  EXPECT_LT(edge_ratio(stats), 0.7);
  EXPECT_GT(edge_ratio(paused), 0.9);
  // Flying the mission again starts without the page the last flight ended on.
  EXPECT_EQ(g_seen.page_second_flight, -1);
}

}  // namespace
