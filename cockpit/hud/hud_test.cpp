// Tests of the screen HUD: when the pass runs, its colour, the ladder's rungs, the tapes and the heading scale, and
// one whole pass into an 8-bit memory view through a square glass quad.
#include "cockpit/hud/hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "cockpit/input/actions.h"
#include "cockpit/panels/avion.h"
#include "cockpit/panels/pit_quad.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/gfx_colour.h"
#include "graphics/tri.h"
#include "graphics/viewcam.h"
#include "shell/emem.h"
#include "shell/mem.h"
#include "shell/settings.h"
#include "world/dcb.h"

// Every allocation from the heap in this test program is counted, so that a pass can show it takes none. The
// address checker keeps its own allocator, so its builds count nothing.
namespace {
std::atomic<int64_t> g_heap_allocations{0};
}  // namespace
#ifndef __SANITIZE_ADDRESS__
// The compiler cannot tell that these replace the library's pair, so it takes free() after new for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++g_heap_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace {

constexpr int32_t kDeg = 0x2000000 / 360;

// A 640 x 480 8-bit screen in memory, the player's aircraft level at heading 0 and the POV view's flags.
class HudPass : public ::testing::Test {
 protected:
  void SetUp() override {
    pixels_.assign(640 * 480, 0);
    draw_InitView(&disp_ScreenView, pixels_.data(), 640, 480, 1);
    draw_SetCurrentView(&disp_ScreenView);
    draw_Init();
    player_ = _PLAYER_DCB{};
    Player.object = &player_;
    view_Flags = 0x23381;
    view_Look = {};
    view_CameraAngles = {0, 0, 0};
    view_RebuildCameraMatrix();
    tri_NearPlane = 0x670;
    hud_Enabled = 1;
    hud_Suppressed = 0;
    hud_UseScreenPath = 1;
    pit_GlassLayerActive = 1;
    ctrl_Startup.timeofday = 0;
    settings_Current.hud_brightness = 0;
    settings_Current.easy_mode = 0;
    hud_ResetTapes();
  }
  void TearDown() override {
    Player.object = nullptr;
    view_Flags = 0;
    hud_UseScreenPath = 0;
    draw_InitView(&disp_ScreenView, nullptr, 640, 480, 1);
  }
  // HUD units to screen pixels through the glass ahead of the eye, seen level and straight ahead: centred on the
  // projection centre (320, 240), 128 units to the side where the screen's projection (scale 512) puts a direction
  // 128 / 250 to the side.
  static int32_t sx(float u) { return static_cast<int32_t>(std::lround(320.0f + (u - 128.0f) * 512.0f / 250.0f)); }
  static int32_t sy(float v) { return static_cast<int32_t>(std::lround(240.0f + (v - 128.0f) * 512.0f / 250.0f)); }
  int32_t Count(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    int32_t n = 0;
    for (int32_t y = y0 < 0 ? 0 : y0; y <= y1 && y < 480; ++y)
      for (int32_t x = x0 < 0 ? 0 : x0; x <= x1 && x < 640; ++x) n += pixels_[y * 640 + x] == 16;
    return n;
  }
  int32_t Total() const { return Count(0, 0, 639, 479); }
  std::vector<uint8_t> pixels_;
  _PLAYER_DCB player_;
};

TEST_F(HudPass, OnePassPutsTheSymbolsWhereTheGeometrySaysAndNothingOutsideTheClip) {
  hud_Draw();
  ASSERT_GT(Total(), 0);
  if (const char* dump = std::getenv("ZPH_HUD_DUMP")) {
    FILE* f = std::fopen(dump, "wb");
    std::fprintf(f, "P5 640 480 255\n");
    for (uint8_t p : pixels_) std::fputc(p == 16 ? 255 : 0, f);
    std::fclose(f);
  }
  // The heading box: x 121 to 135, y 29 to 35.
  EXPECT_GT(Count(sx(121) - 1, sy(29) - 1, sx(135) + 1, sy(29) + 1), 10);
  // The waterline: 25 units to each side of the centre on its row.
  EXPECT_GT(Count(sx(128 - 26), sy(128) - 2, sx(128 - 12), sy(128) + 3), 10);
  EXPECT_GT(Count(sx(128 + 12), sy(128) - 2, sx(128 + 26), sy(128) + 3), 10);
  // The horizon rung through the projection centre, outside the waterline.
  EXPECT_GT(Count(sx(74), sy(127.5f) - 1, sx(96), sy(127.5f) + 1), 20);
  EXPECT_GT(Count(sx(160), sy(127.5f) - 1, sx(181), sy(127.5f) + 1), 20);
  // Nothing outside the general clip window (x 0 to 255, y 20 to 235).
  const int32_t inside = Count(sx(0) - 1, sy(20) - 1, sx(255) + 1, sy(235) + 1);
  EXPECT_EQ(inside, Total());
}

TEST_F(HudPass, APassIn16BitsAllocatesNothing) {
  std::vector<uint16_t> wide(1024 * 768, 0);
  draw_InitView(&disp_ScreenView, wide.data(), 1024, 768, 2);
  draw_SetCurrentView(&disp_ScreenView);
  for (int32_t i = 16; i <= 22; ++i) gfx_PaletteLookup[i] = 0x07e0;
  player_.attitude = {0x123456, 0x60000, 0x100000};
  player_.displacement = {1000, 200, 30000};
  hud_Draw();  // the first pass may settle the tapes
  int32_t blocks = 0, bytes = 0, blocks_after = 0, bytes_after = 0;
  uint32_t pool_blocks = 0, pool_used = 0, pool_wasted = 0, pool_blocks_after = 0, pool_used_after = 0;
  emem_GetStats(&blocks, &bytes);
  mem_GetStats(&pool_blocks, &pool_used, &pool_wasted);
  const int64_t heap = g_heap_allocations.load();
  for (int32_t i = 0; i < 5; ++i) hud_Draw();
  EXPECT_EQ(g_heap_allocations.load(), heap) << "nothing from the heap";
  emem_GetStats(&blocks_after, &bytes_after);
  mem_GetStats(&pool_blocks_after, &pool_used_after, &pool_wasted);
  EXPECT_EQ(blocks_after, blocks);
  EXPECT_EQ(bytes_after, bytes);
  EXPECT_EQ(pool_blocks_after, pool_blocks);
  EXPECT_EQ(pool_used_after, pool_used);
  int32_t lit = 0;
  for (uint16_t p : wide) lit += p != 0;
  EXPECT_GT(lit, 0) << "the pass drew into the 16-bit target";
}

TEST_F(HudPass, WhenThePassRuns) {
  // Off: nothing, and the glass layer stays.
  hud_Enabled = 0;
  hud_Draw();
  EXPECT_EQ(Total(), 0);
  EXPECT_EQ(pit_GlassLayerActive, 1);
  hud_Enabled = 1;
  // Look yaw in 1/512 turn: 0x80 and 0x180 draw, 0x81 hides and clears the glass layer.
  struct Row {
    int32_t look512;
    bool draws;
  };
  for (const Row& r : {Row{0x80, true}, Row{0x180, true}, Row{0x81, false}, Row{0x17f, false}}) {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    pit_GlassLayerActive = 1;
    view_Look.yaw = r.look512 << 16;
    hud_Draw();
    EXPECT_EQ(Total() > 0, r.draws) << r.look512;
    EXPECT_EQ(pit_GlassLayerActive, r.draws ? 1 : 0) << r.look512;
  }
  view_Look = {};
  // Flag 0x2 with a target: the camera's yaw against the aircraft's.
  DCB target{};
  player_.target = &target;
  view_Flags |= VIEW_PADLOCK_UP;
  for (const Row& r : {Row{0x80, true}, Row{0x81, false}}) {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    pit_GlassLayerActive = 1;
    view_CameraAngles.yaw = r.look512 << 16;
    hud_Draw();
    EXPECT_EQ(Total() > 0, r.draws) << r.look512;
    EXPECT_EQ(pit_GlassLayerActive, r.draws ? 1 : 0);
  }
  view_CameraAngles.yaw = 0;
  player_.target = nullptr;
  view_Flags = 0x23381;
  // Suppressed: only the test runs.
  std::fill(pixels_.begin(), pixels_.end(), 0);
  hud_Suppressed = 1;
  view_Look.yaw = 0x100 << 16;
  pit_GlassLayerActive = 1;
  hud_Draw();
  EXPECT_EQ(Total(), 0);
  EXPECT_EQ(pit_GlassLayerActive, 0);
  view_Look = {};
  hud_Draw();
  EXPECT_EQ(Total(), 0);
  hud_Suppressed = 0;
  // A view without flags 0x1, 0x4 and 0x8 (the follow view) shows none.
  view_Flags = 0x4810;
  hud_Draw();
  EXPECT_EQ(Total(), 0);
}

TEST(HudColour, TheLevelOfTheTimeOfDayWithinItsRange) {
  struct Row {
    int32_t timeofday, day, night;
    uint8_t colour;
  };
  const Row rows[] = {{0, 0, 6, 16}, {0, 6, 0, 22}, {1, 0, 6, 22}, {1, 0, 3, 19}, {0, 9, 6, 22}, {0, -3, 6, 16}};
  for (const Row& r : rows) {
    ctrl_Startup.timeofday = r.timeofday;
    settings_Current.hud_brightness = r.day;
    settings_Current.hud_colour = r.night;
    hud_ColourSet();
    EXPECT_EQ(hud_Colour, r.colour) << r.timeofday << " " << r.day << " " << r.night;
  }
  ctrl_Startup.timeofday = 0;
  settings_Current.hud_brightness = 0;
  settings_Current.hud_colour = 6;
}

TEST(HudLadder, DisplayAnglesOfTheRungs) {
  auto degrees = [](int32_t d) { return static_cast<int32_t>((static_cast<int64_t>(d) * 0xb400) >> 32); };
  constexpr int32_t ten = 0xe38e3;
  // Pitch 0: the horizon (no label), 10..30 above, -10 and -20 below.
  EXPECT_EQ(hud_RungDisplayAngle(0, true) >> 16, 0);
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(degrees(hud_RungDisplayAngle(k * ten, true)), 10 * k);
  EXPECT_EQ(degrees(hud_RungDisplayAngle(-ten, true)), -10);
  EXPECT_LT(hud_RungDisplayAngle(-2 * ten, true) >> 16, -1);
  // Pitch 95 degrees: 90, then 80, 70, 60 for the rungs past the vertical.
  int32_t labels[4];
  for (int32_t k = 0; k < 4; ++k) labels[k] = degrees(hud_RungDisplayAngle((9 + k) * ten, true));
  EXPECT_EQ(std::vector<int32_t>(labels, labels + 4), (std::vector<int32_t>{90, 80, 70, 60}));
  // Pitch 185 degrees, nose down: 170 and 180 stay positive, 190 becomes the dashed -10.
  EXPECT_GT(hud_RungDisplayAngle(17 * ten, false) >> 16, 1);
  EXPECT_GT(hud_RungDisplayAngle(18 * ten, false) >> 16, 1);
  const int32_t d190 = hud_RungDisplayAngle(19 * ten, false);
  EXPECT_LT(d190 >> 16, -1);
  EXPECT_EQ(degrees(d190), -10);
}

}  // namespace

namespace {

struct Drawn {
  std::string text;
  int32_t x, y, flags;
};
std::vector<Drawn>& texts() {
  static std::vector<Drawn> t;
  return t;
}
std::vector<std::pair<int32_t, int32_t>>& anchors() {
  static std::vector<std::pair<int32_t, int32_t>> a;
  return a;
}

class HudElements : public HudPass {
 protected:
  void SetUp() override {
    HudPass::SetUp();
    hud_Probe.text = [](const char* t, int32_t x, int32_t y, int32_t f) { texts().push_back({t, x, y, f}); };
    hud_Probe.symbol = [](const _HUD_SYMBOL* s, int32_t x, int32_t y) {
      if (s == hud_SymPointerRight || s == hud_SymPointerLeft || s == hud_SymCaret) anchors().push_back({x, y});
    };
    texts().clear();
    anchors().clear();
    hud_Input = {};
  }
  void TearDown() override {
    hud_Probe = {};
    HudPass::TearDown();
  }
  // The texts drawn by one tape, in order.
  std::vector<std::string> Tape(int32_t tape) {
    texts().clear();
    anchors().clear();
    hud_BoxedReadout(tape);
    std::vector<std::string> out;
    for (const Drawn& d : texts()) out.push_back(d.text);
    return out;
  }
};

TEST_F(HudElements, TapesReadTheirValuesAndKeepTheirScalesWithin140) {
  // Airspeed 350 km/h: 350 / 144 metres a tick.
  hud_Input.speed = 350.0f / 144.0f;
  std::vector<std::string> t = Tape(0);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0], " 350");
  EXPECT_EQ(std::vector<std::string>(t.begin() + 1, t.end()),
            (std::vector<std::string>{" 50", " 45", " 40", " 35", " 30", " 25", " 20"}));
  EXPECT_EQ(hud_TapeReference[0], 350);
  EXPECT_EQ(anchors()[0].second, 104);  // the pointer at the scale's centre
  // 140 away keeps the reference, the pointer 42 units up; 141 moves it and keeps the pointer there.
  hud_Input.speed = 490.0f / 144.0f;
  Tape(0);
  EXPECT_EQ(hud_TapeReference[0], 350);
  EXPECT_EQ(anchors()[0].second, 104 - 42);
  hud_Input.speed = 631.0f / 144.0f;
  Tape(0);
  EXPECT_EQ(hud_TapeReference[0], 491);
  EXPECT_EQ(anchors()[0].second, 104 - 42);
  hud_Input.speed = 350.0f / 144.0f;
  Tape(0);
  EXPECT_EQ(hud_TapeReference[0], 490);
  EXPECT_EQ(anchors()[0].second, 104 + 42);

  hud_Input.height = 12.5f;
  EXPECT_EQ(Tape(1)[0], "   12");
  EXPECT_EQ(hud_TapeReference[1], 1);
  hud_Input.vertical = -12.0f / 40.0f;
  t = Tape(2);
  EXPECT_EQ(t[0], "- 12");
  bool minus_label = false;
  for (const std::string& s : t) minus_label |= s == "- 5";
  EXPECT_TRUE(minus_label);
  hud_Input.angle_of_attack = -2.5f;
  t = Tape(3);
  EXPECT_EQ(t[0], " -  2");
  EXPECT_EQ(hud_TapeReference[3], -25);
}

TEST_F(HudElements, TheHeadingScaleAndTheCaret) {
  auto labels = [](int32_t yaw) {
    texts().clear();
    hud_Input.yaw = yaw;
    hud_HeadingScaleDraw();
    std::vector<std::string> out;
    for (const Drawn& d : texts()) out.push_back(d.text);
    return out;
  };
  auto has = [](const std::vector<std::string>& v, const char* s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  std::vector<std::string> l = labels(0x1ffffff);
  EXPECT_EQ(l[0], "360");
  EXPECT_FALSE(has(l, "00"));
  l = labels(4 * kDeg + 100);
  EXPECT_EQ(l[0], "004");
  EXPECT_TRUE(has(l, "00"));
  l = labels(2 * kDeg + 100);
  EXPECT_EQ(l[0], "002");
  EXPECT_FALSE(has(l, "00"));
  EXPECT_TRUE(has(l, "01"));
  // The caret: none without a waypoint, centred on the ground, 33 units at the clamp.
  anchors().clear();
  hud_SteeringCaretDraw();
  EXPECT_TRUE(anchors().empty());
  hud_Input.has_waypoint = 1;
  hud_Input.yaw = 0;
  hud_Input.waypoint_bearing = 45 * kDeg;
  hud_Input.mode_flags = 0x10;
  hud_SteeringCaretDraw();
  hud_Input.mode_flags = 0;
  hud_SteeringCaretDraw();
  hud_Input.waypoint_bearing = -45 * kDeg;
  hud_SteeringCaretDraw();
  ASSERT_EQ(anchors().size(), 3u);
  EXPECT_EQ(anchors()[0], std::make_pair(128, 38));
  EXPECT_EQ(anchors()[1], std::make_pair(128 + 33, 38));
  EXPECT_EQ(anchors()[2], std::make_pair(128 - 33, 38));
}

}  // namespace
