// Tests of the cockpit panels: the gauge primitives and painters drawn into 8-bit memory pictures, the repaint
// scheduler's order and budget, the glass layer's look limits, the warnings and cues, and the texture uploads.
#include "cockpit/panels/avion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cockpit/panels/pit_display.h"
#include "cockpit/panels/pit_panels.h"
#include "cockpit/pit.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/frame.h"
#include "graphics/hw3d.h"
#include "graphics/rast.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "sound/snd_request.h"
#include "world/dcb.h"
#include "world/level.h"
#include "world/pak.h"

namespace {

// Two numbers carry the pixel checks: SetUp gives colours 3 and 4 the indices 200 and 201, while
// panel pictures and most targets start at 7, so a pixel of 200 or 201 can only come from a
// gauge's drawing.
constexpr uint8_t kInk = 200, kFace = 7;

// Pictures entered in the material table under their names, owned by the test.
struct Pictures {
  // The material table keeps raw pointers into these buffers. Growing the outer vector moves the
  // inner ones without moving their bytes, so earlier pictures stay valid; clearing it frees them,
  // which is why tests clear the table first.
  std::vector<std::vector<uint8_t>> owned;
  uint8_t* add(const char* name, int32_t w, int32_t h, uint8_t fill) {
    owned.emplace_back(static_cast<size_t>(w) * h, fill);
    // Takes the next row of the table and zeroes it, so nothing an earlier test left in that row
    // survives beside the fields set below.
    _PAK_MATERIAL& m = pak_Materials[pak_MaterialCount++];
    std::memset(&m, 0, sizeof m);
    std::snprintf(m.name, sizeof m.name, "%s", name);
    // Both pointers share the one buffer, and the caller gets it too, so a test can write its
    // pattern after the picture has been entered.
    m.pixels = m.current_pixels = owned.back().data();
    m.width = static_cast<uint16_t>(w);
    m.height = static_cast<uint16_t>(h);
    return m.pixels;
  }
};

// An identity table: each of the 32 rows maps an index to itself. Whatever light a gauge draws
// with, its colour index arrives unchanged and can be compared exactly.
uint8_t g_shade[32 * 256];

// Base fixture. The cockpit code works on globals that outlive a test, so SetUp puts back those
// the tests change and points the plane, player and view at members of the fixture.
class Cockpit : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    pak_ClearMaterials();
    for (int32_t row = 0; row < 32; ++row)
      for (int32_t i = 0; i < 256; ++i) g_shade[row * 256 + i] = static_cast<uint8_t>(i);
    rast_SetShadeTable8(g_shade);
    rast_SelectFamily(RAST_FAMILY_8);
    gfx_Context.colour_codes[0] = 3;
    gfx_Context.colour_codes[2] = 4;
    gfx_Context.colours[3].index = kInk;
    gfx_Context.colours[4].index = kInk + 1;
    std::memset(&Plane.current_class, 0, sizeof Plane.current_class);
    plane_ = _PLANE{};
    Plane.instance = &plane_;
    aircraft_ = _PLAYER_DCB{};
    Player.object = &aircraft_;
    // The viewed object has to be the player's own aircraft, since the panel passes paint nothing
    // while another object is viewed.
    view_Object = &aircraft_;
    std::memset(&Player.failures, 0, sizeof Player.failures);
    view_Flags = 0;
    view_Look = {};
    view_LookTransition = 0;
    frame_ShakeOffset = {};
    settings_Current.cockpit_cues = 1;
    pit_Hooks = _PIT_HOOKS{};
    draw_InitView(&disp_ScreenView, nullptr, 640, 480, 2);
    Avion_InitGeneralAvionics();
    Avion_NeedleGeometryInit();
  }
  // The globals must let go of the fixture's members before these are destroyed. The 3D flag is
  // cleared here as well, because a failed ASSERT leaves a test before its own reset.
  void TearDown() override {
    pit_CockpitFree();
    Plane.instance = nullptr;
    Player.object = view_Object = nullptr;
    hw3d_Active = 0;
    pak_ClearMaterials();
  }

  // Every panel picture of the day set, filled with the face colour.
  void add_panel_pictures() {
    for (int32_t panel = 1; panel <= PIT_PANELS; ++panel) {
      // picture[2] and picture[3] are used as the last column and row, not as sizes, hence the +
      // 1: a last column of 127 makes a picture 128 wide.
      const _PIT_PANEL& row = pit_Panel(panel);
      if (panel == 19) continue;  // shares panel 20's picture
      pictures_.add(row.day_name, row.picture[2] + 1, row.picture[3] + 1, kFace);
    }
  }

  // A memory picture as the current 8-bit target.
  std::vector<uint8_t> target(int32_t w = 128, int32_t h = 128, uint8_t fill = kFace) {
    // The view keeps a pointer to this vector's bytes. Returning the vector elides or moves it, so
    // the bytes stay where they are and the caller's copy is the one drawn into, until the next
    // call makes another picture current.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h, fill);
    draw_InitView(&view_, nullptr, w, h, 1);
    view_.pixels = px.data();
    draw_SetCurrentView(&view_);
    return px;
  }
  void retarget(std::vector<uint8_t>& px) {
    view_.pixels = px.data();
    draw_SetCurrentView(&view_);
  }

  TestFolder folder_;  // the missing gauge pictures' notes land here
  _PLANE plane_{};
  _PLAYER_DCB aircraft_{};
  Pictures pictures_;
  _SCREEN_VIEW view_{};
};

int32_t inked(const std::vector<uint8_t>& px) {
  int32_t n = 0;
  for (uint8_t p : px) n += p == kInk || p == kInk + 1;
  return n;
}

// Each scale is painted at its limit, beyond it and inside it. Equal pictures for the first two
// show the clamp. The ink count rules out two blank pictures being equal, and the third picture
// shows that the needle does move.
TEST_F(Cockpit, PaintersPinTheirScalesAtTheLimits) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so a row can hold both its
    // setter and its painter.
    void (*set)(_PLANE*, float);
    void (*paint)();
    float limit, beyond, inside;
  };
  const Case cases[] = {
      {"Mach", [](_PLANE* p, float v) { p->mach = v; }, Avion_PaintPanel5, 2.8f, 3.0f, 1.0f},
      {"engine speed", [](_PLANE* p, float v) { p->engines[0].rpm = p->engines[1].rpm = v; }, Avion_PaintPanel8, 1.1f,
       1.5f, 0.6f},
      {"turbine temperature", [](_PLANE* p, float v) { p->engines[0].turbine_temperature = v; }, Avion_PaintPanel9,
       1100.0f, 1400.0f, 500.0f},
  };
  for (const Case& c : cases) {
    // target() makes its new picture current, so it has to come before the paint it is meant to
    // receive.
    std::vector<uint8_t> at_limit = target();
    c.set(&plane_, c.limit);
    c.paint();
    std::vector<uint8_t> beyond = target();
    c.set(&plane_, c.beyond);
    c.paint();
    std::vector<uint8_t> inside = target();
    c.set(&plane_, c.inside);
    c.paint();
    EXPECT_GT(inked(at_limit), 20) << c.what;
    EXPECT_EQ(at_limit, beyond) << c.what;
    EXPECT_NE(at_limit, inside) << c.what;
  }
}

// Angles are 16.16 fixed point with 512 units to a turn. The rows fit 25.6 + 1.28 per metre up to
// 20 m, then 2.56 per metre up to 100 m, then 0.256 per metre up to 1000 m, and 486.4 from there
// on. At 99.9 m that is 51.2 + 79.9 x 2.56 = 255.744. On the ground the height is ignored and the
// angle is 25.6.
TEST_F(Cockpit, TheRadarAltimeterDialFollowsItsFourScales) {
  const struct {
    float metres;
    bool ground;
    double turn512;
  } cases[] = {{0, false, 25.6},        {19.99f, false, 51.1872}, {20, false, 51.2},
               {99.9f, false, 255.744}, {100, false, 256.0},      {999, false, 486.144},
               {1000, false, 486.4},    {5000, false, 486.4},     {300, true, 25.6}};
  for (const auto& c : cases)
    EXPECT_NEAR(Avion_RadarAltitudeAngle(c.metres, c.ground) / 65536.0, c.turn512, 0.01) << c.metres;
  // The exact values show that the fraction is cut, not rounded: 25.6 x 65536 = 1677721.6 becomes
  // 1677721, which is 0x199999.
  EXPECT_EQ(Avion_RadarAltitudeAngle(1000, false), 0x1e66666);
  EXPECT_EQ(Avion_RadarAltitudeAngle(20, true), 0x199999);
  EXPECT_LT(Avion_RadarAltitudeAngle(99.9f, false), 0x1000000);
  // The painter reads the height, and the ground bit.
  std::vector<uint8_t> px = target();
  plane_.height_above_ground = 100;
  Avion_PaintPanel7();
  EXPECT_EQ(Avion_Art.needles[AVION_N_RADAR_ALT].angle, 0x1000000);
  // The height stays at 100 m, so only the ground bit 0x10 can bring the needle back from half a
  // turn to its rest angle.
  plane_.mode_flags = 0x10;
  Avion_PaintPanel7();
  EXPECT_EQ(Avion_Art.needles[AVION_N_RADAR_ALT].angle, 0x199999);
}

TEST_F(Cockpit, TheAltimeterAndVerticalSpeedNeedles) {
  std::vector<uint8_t> px = target();
  auto at_metres = [&](double m) {
    // Converts metres to the integer position unit of about 0.0000744 m. The + 1 makes up for the
    // truncation, so that 35000 m does not land just below the full turn and read almost 512
    // instead of 0.
    aircraft_.position.y = static_cast<int32_t>(m / 0.000074414966 + 1);
    Avion_PaintPanel6();
  };
  at_metres(34990);  // just below the short needle's turn
  EXPECT_GT(Avion_Art.needles[AVION_N_ALT_SHORT].angle, 0x1f00000);
  at_metres(35000);  // one turn per 350 x 100 m: back at 0
  EXPECT_EQ(Avion_Art.needles[AVION_N_ALT_SHORT].angle, 0);
  at_metres(1500);  // the long needle: half a turn past the thousand
  // One turn of the long needle is 1000 m, so 1500 m leaves 500 m, or 256 of 512 units. The
  // tolerance of 0x20000 is 2 units, about 4 m.
  EXPECT_NEAR(Avion_Art.needles[AVION_N_ALT_LONG].angle, 0x1000000, 0x20000);
  // Climb and sink mirror each other: 320.003 and 191.997 add up to a full turn of 512.
  EXPECT_NEAR(Avion_VerticalSpeedTurn(-300), 320.003, 0.001);
  EXPECT_NEAR(Avion_VerticalSpeedTurn(300), 191.997, 0.001);
  EXPECT_NEAR(Avion_VerticalSpeedTurn(20), 85.332, 0.001);
  // The stored velocity is -7.5, and a factor of 40 makes it the -300 checked above, so the
  // painter has to arrive at the same 320.003.
  plane_.velocity.y = -300.0f / 40.0f;
  Avion_PaintPanel13();
  EXPECT_NEAR(Avion_Art.needles[AVION_N_VERTICAL].angle / 65536.0, 320.003, 0.001);
}

TEST_F(Cockpit, ANeedleAtAngleZeroPointsUpAndAtAQuarterTurnRight) {
  _AVION_NEEDLE n{};
  // Needle coordinates are in 1/128 pixel. The centre is pixel 64, 64, the tip lies 40 pixels out
  // along model z, and two base corners sit 2 pixels to either side.
  n.centre_x = n.centre_y = 64 * 128;
  n.v[0].model_z = 40 * 128;
  n.v[2].model_x = -2 * 128, n.v[3].model_x = 2 * 128;
  for (_POLY_VERTEX& v : n.v) v.light = 0x160000;
  n.colour = 3;
  n.angle = 0;
  Avion_NeedlePrepare(&n);
  EXPECT_EQ(n.v[0].screen_x, 64 * 128);
  // Rows count downwards, so pointing up means 64 - 40 = 24.
  EXPECT_EQ(n.v[0].screen_y, 24 * 128);
  // 0x800000 is 128 of 512 units, a quarter turn, which takes the tip to column 64 + 40 = 104.
  // Column 90 of row 64 is then covered, while row 40 of column 64, on the upright needle's line,
  // is not.
  n.angle = 0x800000;
  std::vector<uint8_t> px = target();
  Avion_NeedleUpdate(&n);
  EXPECT_NEAR(n.v[0].screen_x, 104 * 128, 2);
  EXPECT_NEAR(n.v[0].screen_y, 64 * 128, 2);
  EXPECT_EQ(px[64 * 128 + 90], kInk) << "the needle lies to the right of its centre";
  EXPECT_EQ(px[40 * 128 + 64], kFace) << "and not above it";
}

TEST_F(Cockpit, TapesSpritesAndBallsStayInsideTheirPicturesAndTargets) {
  // A tape of 8 x 16 whose rows are numbered: position -0.5 truncates to row 0.
  uint8_t* strip = pictures_.add("STRIP.PCX", 8, 16, 0);
  // Row y holds the value 10 + y, so a drawn pixel tells which row of the strip it was read from.
  for (int32_t y = 0; y < 16; ++y) std::memset(strip + y * 8, 10 + y, 8);
  _AVION_TAPE tape{};
  tape.picture_name = "STRIP.PCX";
  tape.scale = 1.0f;
  tape.value = -0.5f;
  tape.target_width = tape.target_height = 32;
  tape.source_pitch = 8;
  tape.x = 4, tape.y = 4, tape.width = 8, tape.height = 4;
  std::vector<uint8_t> px = target(32, 32, 1);
  Avion_TapeVerticalDraw(&tape);
  EXPECT_EQ(px[4 * 32 + 4], 10);
  EXPECT_EQ(px[7 * 32 + 4], 13);
  // Rows past the picture's end are not read: only the two rows left are drawn.
  px.assign(px.size(), 1);
  // Only rows 14 and 15 are left of the 16. They land on target rows 4 and 5, so row 5 shows 25
  // and row 6 keeps the fill of 1. Refilling at the same size left the vector's bytes in place, so
  // the view still points at them.
  tape.value = 14;
  Avion_TapeVerticalDraw(&tape);
  EXPECT_EQ(px[5 * 32 + 4], 25);
  EXPECT_EQ(px[6 * 32 + 4], 1);
  // A target smaller than the record's sizes is never written beyond.
  std::vector<uint8_t> small = target(8, 8, 1);
  tape.value = 0;
  tape.x = 4, tape.y = 4;
  Avion_TapeVerticalDraw(&tape);
  EXPECT_EQ(small[7 * 8 + 7], 13);
  // A record whose picture is missing draws nothing, and looks again next time.
  _AVION_SPRITE sprite{};
  sprite.picture_name = "LATER.PCX";
  sprite.source_pitch = 4, sprite.width = sprite.height = 4;
  sprite.target_width = sprite.target_height = 8;
  Avion_SpriteDraw(&sprite);
  // The pointer stays null after a failed lookup, which is what lets the second draw find the
  // picture by name once it has been added.
  EXPECT_EQ(sprite.pixels, nullptr);
  pictures_.add("LATER.PCX", 4, 4, 42);
  Avion_SpriteDraw(&sprite);
  EXPECT_EQ(small[0], 42);
  // A sprite whose source lies past the picture draws only what the picture holds.
  small.assign(small.size(), 1);
  // Starting at 2, 2 in a 4 x 4 picture leaves 2 x 2 pixels, so 0, 0 and 1, 1 are drawn and 2, 2
  // keeps the fill.
  sprite.source_x = 2, sprite.source_y = 2;
  Avion_SpriteDraw(&sprite);
  EXPECT_EQ(small[0], 42);
  EXPECT_EQ(small[1 * 8 + 1], 42);
  EXPECT_EQ(small[2 * 8 + 2], 1);
}

TEST_F(Cockpit, ABallWithoutAWorkBufferClearsItsWindowFirst) {
  uint8_t* card = pictures_.add("CARD.PCX", 128, 128, 0);
  // The card is 0 except for an 8 x 8 block of 77 around its centre, so 64 pixels of 77 in the
  // target mean the block was drawn whole and at its own size.
  for (int32_t y = 60; y < 68; ++y) std::memset(card + y * 128 + 60, 77, 8);
  _AVION_BALL b{};
  b.picture_name = "CARD.PCX";
  b.source_pitch = 128;
  b.centre_x = b.centre_y = 64;
  // Corner offsets are in 1/128 pixel. 16 pixels is half of the 32-pixel window, which gives an
  // upright card at one to one.
  b.corner_up = 16 * 128, b.corner_across = -16 * 128;
  b.window_width = b.window_height = 32;
  b.target_width = b.target_height = 64;
  b.x = b.y = 8;
  // Marks the scratch buffer with a value found in neither the card nor the target, so leftovers
  // would show up as 99.
  std::memset(Avion_ScratchBuffer, 99, AVION_SCRATCH_SIZE);
  std::vector<uint8_t> px = target(64, 64, 5);
  Avion_AttitudeBallDraw(&b);
  int32_t card_pixels = 0, stale = 0;
  for (uint8_t p : px) card_pixels += p == 77, stale += p == 99;
  EXPECT_EQ(card_pixels, 64);
  EXPECT_EQ(stale, 0) << "nothing of the scratch buffer's old content shows";
  // In the window's corner the card holds 0, and the target keeps its own 5 there.
  EXPECT_EQ(px[8 * 64 + 8], 5);
}

// The scheduler with the panels' pictures in the table.
class Scheduler : public Cockpit {
 protected:
  // The pictures have to be in the table before pit_CockpitLoad, since a panel that lacks its
  // picture at loading is not painted later.
  void SetUp() override {
    Cockpit::SetUp();
    add_panel_pictures();
    pit_CockpitLoad();
    pit_PaintLog = {};
  }
  // Hands over the log and empties it, so each call reports only the passes made since the one
  // before.
  std::vector<int32_t> painted() {
    std::vector<int32_t> out(pit_PaintLog.panels, pit_PaintLog.panels + pit_PaintLog.count);
    pit_PaintLog = {};
    return out;
  }
  // Brings the scheduler past its two opening passes and drops their log and stale flags, so that
  // later paints come from what the test itself does.
  void settle() {
    pit_PanelsRepaint();  // the backgrounds copied
    pit_PanelsRepaint();  // everything painted
    pit_PaintLog = {};
    std::memset(pit_PanelStale, 0, sizeof pit_PanelStale);
  }
};

TEST_F(Scheduler, TheFirstPassCopiesTheBackgroundsAndTheSecondPaintsEveryPanel) {
  pit_PanelsRepaint();
  EXPECT_TRUE(painted().empty());
  // Copies are indexed by panel number less one: entry 4 is panel 5 and entry 2 is panel 3.
  EXPECT_NE(pit_BackgroundCopies[4], nullptr);
  EXPECT_EQ(pit_BackgroundCopies[2], nullptr) << "panel 3 is not restored by copy";
  pit_PanelsRepaint();
  // The order matters as well as the set: panel 2 comes before panel 1. Panels 14 and 19 are not
  // in the list, which leaves 19 of the 21.
  EXPECT_EQ(painted(), (std::vector<int32_t>{2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 20, 21}));
  // A reset asks for the full pass again.
  pit_Reset();
  // One pass is enough after a reset; there is no separate copying pass as there was after
  // loading.
  pit_PanelsRepaint();
  EXPECT_EQ(painted().size(), 19u);
}

TEST_F(Scheduler, ThePaintersLeaveTheCallersBlitSourceAndDestination) {
  uint8_t screen[64] = {}, source[64] = {};
  draw_SetBlitDest(screen, 8);
  draw_SetBlitSource(source, 8);
  pit_PanelsRepaint();
  pit_PanelsRepaint();
  // Without this check the test would also pass if no painter had run. It takes two passes, as the
  // first only copies backgrounds.
  EXPECT_FALSE(painted().empty());
  EXPECT_EQ(gfx_Context.destination, screen) << "a box drawn after the panels shades the screen";
  EXPECT_EQ(gfx_Context.destination_pitch, 8);
  EXPECT_EQ(gfx_Context.source, source);
  EXPECT_EQ(gfx_Context.source_pitch, 8);
  // The context must not keep pointers to the two local arrays after the test returns.
  draw_SetBlitDest(nullptr, 0);
  draw_SetBlitSource(nullptr, 0);
}

TEST_F(Scheduler, TheIncrementalPassFollowsTheLookPitchAndPaintsPanels9And10Together) {
  settle();
  view_Flags = VIEW_PANEL_REPAINT;
  // Pitch is 16.16 with 512 units to a turn, so 450 is the same as -62. The pass paints from -62
  // to 40 with both ends included; 41 and 449 lie just outside.
  for (const auto& [bucket, paints] : {std::pair{41, false}, {449, false}, {40, true}, {450, true}}) {
    view_Look.pitch = bucket << 16;
    pit_PanelsRepaint();
    EXPECT_EQ(!painted().empty(), paints) << bucket;
  }
  view_Look.pitch = 0;
  pit_PanelsRepaint();
  painted();
  std::memset(pit_PanelStale, 0, sizeof pit_PanelStale);
  // Stale flags have an index of their own, not the panel number: 7 stands for a gauge on panels 9
  // and 10. Other panels may be painted in the same pass, so the test looks for 9 and then checks
  // its neighbour.
  pit_PanelStale[7] = 1;  // the right turbine alone
  pit_PanelsRepaint();
  const std::vector<int32_t> p = painted();
  const auto nine = std::find(p.begin(), p.end(), 9);
  ASSERT_NE(nine, p.end());
  ASSERT_NE(nine + 1, p.end());
  EXPECT_EQ(*(nine + 1), 10);
}

TEST_F(Scheduler, NothingIsPaintedWhileAnotherObjectIsViewed) {
  settle();
  _PLAYER_DCB other{};
  view_Object = &other;
  view_Flags = VIEW_PANEL_REPAINT | VIEW_PANEL;
  view_PanelNumber = 2;
  // Everything that could ask for a paint is set: all stale flags, both view flags and a valid
  // panel number. Only the viewed object can be what stops the two calls.
  std::memset(pit_PanelStale, 1, sizeof pit_PanelStale);
  pit_PanelsRepaint();
  pit_PanelPaint();
  EXPECT_TRUE(painted().empty());
}

TEST_F(Scheduler, AMissingOrMisSizedPictureSkipsItsPanel) {
  // The fixture has already loaded the full set, so it is freed first. The table is then cleared
  // before the buffers its rows point to.
  pit_CockpitFree();
  pak_ClearMaterials();
  pictures_.owned.clear();
  for (int32_t panel = 1; panel <= PIT_PANELS; ++panel) {
    const _PIT_PANEL& row = pit_Panel(panel);
    if (panel == 19 || panel == 5) continue;
    // Panel 2's picture is too small: it is not the panel's, and nothing fills 65536 bytes of it.
    pictures_.add(row.day_name, panel == 2 ? 64 : row.picture[2] + 1, panel == 2 ? 64 : row.picture[3] + 1, kFace);
  }
  pit_CockpitLoad();
  pit_PaintLog = {};
  pit_PanelsRepaint();
  pit_PanelsRepaint();
  const std::vector<int32_t> p = painted();
  EXPECT_EQ(std::count(p.begin(), p.end(), 5), 0);
  EXPECT_EQ(std::count(p.begin(), p.end(), 2), 0);
  // The 19 panels of a full pass less panels 2 and 5.
  EXPECT_EQ(p.size(), 17u);
}

TEST_F(Scheduler, TheNavigationOverlayKeepsThePanelNumberAndClipWindowsKeepTheShakeOff) {
  view_PanelNumber = 7;
  pit_NavOverlayDraw();
  EXPECT_EQ(view_PanelNumber, 7);
  // The same shake given twice, in 1/128 pixel and in whole pixels.
  frame_ShakeOffset = {5 * 128, 3 * 128, 5, 3};
  std::vector<uint8_t> px = target(640, 480, 0);
  (void)px;
  ASSERT_TRUE(pit_ViewArtSelect());
  EXPECT_EQ(draw_CurrentView.clip_x0, 0);
  EXPECT_EQ(draw_CurrentView.clip_y0, 0);
  EXPECT_EQ(draw_CurrentView.clip_x1, 128);
  // pit_ViewArtSelect made the panel's picture the current view, so the screen has to be selected
  // again before its clip window is checked.
  draw_SetCurrentView(&disp_ScreenView);
  pit_FullScreenRect();
  EXPECT_EQ(draw_CurrentView.clip_x0, 5) << "the layout rectangle of panel 7 shakes";
  view_PanelNumber = 19;
  draw_SetCurrentView(&disp_ScreenView);
  pit_FullScreenRect();
  // The left edge is 241 doubled, 482; with the shake added it would be 487.
  EXPECT_EQ(draw_CurrentView.clip_x0, 241 * 2) << "panel 19's never does";
}

// A global, because the hook takes a lambda without captures.
int32_t g_glass_draws = 0;

TEST_F(Scheduler, TheGlassLayerDrawsOnlyWhileTheHeadLooksRoughlyForward) {
  pit_Hooks.glass_draw = [] { ++g_glass_draws; };
  // With 512 units to a turn, 128 and 384 are a quarter turn to either side. Both limits still
  // draw, and one unit further does not.
  for (const auto& [bucket, draws] : {std::pair{128, true}, {129, false}, {383, false}, {384, true}}) {
    g_glass_draws = 0;
    view_Look.yaw = bucket << 16;
    pit_HudGlassLayerDraw();
    EXPECT_EQ(g_glass_draws, draws ? 1 : 0) << bucket;
    // The flag has to be down again after the call whether or not the glass was drawn.
    EXPECT_EQ(pit_GlassLayerActive, 0) << bucket;
  }
}

TEST_F(Scheduler, AtNightTheNightSetIsPaintedAndTheGlassTakesTheReflectionOnlyAt128) {
  pit_CockpitFree();
  pak_ClearMaterials();
  pictures_.owned.clear();
  for (int32_t panel = 1; panel <= PIT_PANELS; ++panel) {
    const _PIT_PANEL& row = pit_Panel(panel);
    // Only the night names are entered, so the 19 paints below can only come from the night set.
    if (panel != 19) pictures_.add(row.night_name, row.picture[2] + 1, row.picture[3] + 1, kFace);
  }
  uint8_t* glass = pictures_.add("ZPHVRTCN:ZPHGLASB.PCX", 128, 128, 1);
  uint8_t* reflection = pictures_.add("ZPH_REFL.PCX", 64, 64, 9);
  level_SetNight(1);
  pit_CockpitLoad();
  // Night is switched off right after loading, which shows that the set is chosen at load time and
  // kept, not looked up again at each paint.
  level_SetNight(0);
  EXPECT_EQ(Avion_NightArt, 1);
  pit_PaintLog = {};
  pit_PanelsRepaint();
  pit_PanelsRepaint();
  EXPECT_EQ(pit_PaintLog.count, 19);
  // A reflection of another size is not copied; one of 128 x 128 is.
  Avion_GlassTextureSet();
  EXPECT_EQ(glass[0], 1);
  (void)reflection;
  _PAK_MATERIAL* record = pak_FindMaterialRecord("ZPH_REFL.PCX");
  ASSERT_NE(record, nullptr);
  std::vector<uint8_t> larger(128 * 128, 9);
  // Changes the existing table row in place, so the next call finds a 128 x 128 picture under the
  // same name. Bytes 0 and 16383 are the first and last of 128 x 128.
  record->pixels = record->current_pixels = larger.data();
  record->width = record->height = 128;
  Avion_GlassTextureSet();
  EXPECT_EQ(glass[0], 9);
  EXPECT_EQ(glass[16383], 9);
}

// The recording plug-in's texture slots.
struct Upload {
  bool load;
  const _HW3D_TEXTURE* texture;
  const uint8_t* palette;
  int32_t unit, flag;
};
// The plug-in's callbacks are plain function pointers, so they record into a global, in the order
// of the calls.
std::vector<Upload> g_uploads;

TEST_F(Scheduler, EveryRepaintedPanelIsUnloadedAndLoadedOnceWithTheTexturePalette) {
  _HW3D_DESCRIPTOR saved = hw3d_Descriptor;
  hw3d_Active = 1;
  hw3d_Descriptor.hw3d_LoadTexture = [](_HW3D_TEXTURE* t, const uint8_t* palette, int32_t unit, int32_t flag) {
    g_uploads.push_back({true, t, palette, unit, flag});
    return 0;
  };
  hw3d_Descriptor.hw3d_UnloadTexture = [](_HW3D_TEXTURE* t) { g_uploads.push_back({false, t, nullptr, 0, 0}); };
  settle();
  // settle() has uploads of its own, which must not be counted.
  g_uploads.clear();
  std::memset(pit_PanelStale, 0, sizeof pit_PanelStale);
  pit_PanelStale[2] = 1;  // panel 7
  view_Flags = VIEW_PANEL_REPAINT;
  pit_PanelsRepaint();
  const std::vector<int32_t> p = painted();
  // Two entries for each painted panel: an unload followed by a load of the same texture.
  ASSERT_EQ(g_uploads.size(), 2 * p.size());
  for (size_t i = 0; i < g_uploads.size(); i += 2) {
    EXPECT_FALSE(g_uploads[i].load);
    EXPECT_TRUE(g_uploads[i + 1].load);
    EXPECT_EQ(g_uploads[i].texture, g_uploads[i + 1].texture);
    EXPECT_EQ(g_uploads[i + 1].palette, pit_TexturePalette);
    EXPECT_EQ(g_uploads[i + 1].unit, 0);
    EXPECT_EQ(g_uploads[i + 1].flag, 0);
  }
  hw3d_Active = 0;
  hw3d_Descriptor = saved;
}

class Warnings : public Cockpit {
 protected:
  void SetUp() override {
    Cockpit::SetUp();
    // Clears the alerts and the last sound request left by earlier tests, so that a key of 0 later
    // means nothing was played.
    Avion_GaugeStateReset();
    snd_ClearLastRequest();
    // Announcements need a cockpit view. With view_Flags at 0 the same update stays silent.
    view_Flags = 0x100;
    plane_.mode_flags = 0x10;  // on the ground: no terrain alert
  }
};

TEST_F(Warnings, TwoPendingAlertsAnnounceTheLowerNumberFirst) {
  Player.failures.failed[6] = 1;  // alert 1
  Player.failures.failed[7] = 1;  // alert 2
  Avion_DamageLampsUpdate();
  // Both failures are pending in one update, yet the last request is alert 1's, so alert 2 was not
  // requested after it.
  EXPECT_EQ(snd_LastRequest().keys[0], 15);
  EXPECT_EQ(snd_LastRequest().keys[1], 11);
  EXPECT_EQ(snd_LastRequest().keys[2], 86) << "cue 10, alert 1's";
  EXPECT_EQ(snd_LastRequest().channel, 14);
  EXPECT_EQ(snd_LastRequest().volume, settings_Current.alert_volume);
  EXPECT_EQ(Avion_Warnings.display_alert, 1);
  EXPECT_EQ(pit_PanelStale[19], 1);
}

TEST_F(Warnings, WithCuesOffTheLampsAndTheDisplayAlertStillWork) {
  settings_Current.cockpit_cues = 0;
  pit_PanelStale[19] = 0;
  Player.failures.failed[9] = 1;
  Avion_DamageLampsUpdate();
  EXPECT_EQ(snd_LastRequest().keys[0], 0) << "nothing played";
  EXPECT_EQ(Avion_Warnings.display_alert, 1);
  EXPECT_EQ(pit_PanelStale[19], 1);
  // Outside the cockpit views nothing is announced either.
  settings_Current.cockpit_cues = 1;
  view_Flags = 0;
  // Another failure, so there is a new alert to announce and the silence can only come from the
  // view.
  Player.failures.failed[10] = 1;
  Avion_DamageLampsUpdate();
  EXPECT_EQ(snd_LastRequest().keys[0], 0);
}

TEST_F(Warnings, ARepairClearsTheMasterLampAndTheStickyLampBits) {
  Player.failures.failed[2] = Player.failures.failed[5] = Player.failures.failed[17] = 1;
  Avion_PanelsFinish();
  // The three failures set three lamp bits: 1 + 4 + 16 = 21.
  EXPECT_EQ(static_cast<int32_t>(pit_GaugeValues[17]) & 21, 21);
  Avion_Warnings.display_alert = 1;
  std::vector<uint8_t> px = target(256, 128, kFace);
  // Holds the frame count at 100. Both paints then see the same moment of the flashing, so the
  // lamp going out is the repair's doing.
  pit_Hooks.client_frame = [] { return 100u; };
  Avion_PaintPanel20();
  EXPECT_EQ(Avion_Warnings.lamp, 1) << "the master lamp flashes";
  Avion_CockpitRepaired();
  EXPECT_EQ(static_cast<int32_t>(pit_GaugeValues[17]) & 21, 0);
  EXPECT_EQ(pit_PanelStale[19], 1);
  Avion_PaintPanel20();
  EXPECT_EQ(Avion_Warnings.lamp, 0);
  EXPECT_EQ(Avion_Warnings.display_alert, 0);
}

TEST_F(Warnings, TheDisplayModeStepsAndSets) {
  const struct {
    int32_t operation, value, before, after;
  } cases[] = {{0, 0, 4, 0}, {1, 0, 0, 1}, {1, 0, 1, 0},     {2, 0, 0, 1}, {2, 0, 1, 0},
               {3, 5, 0, 5}, {3, 6, 2, 2}, {0x103, 4, 0, 4}, {7, 0, 3, 3}};
  for (const auto& c : cases) {
    pit_DisplayMode = c.before;
    Avion_DisplayModeSet(c.operation, c.value);
    EXPECT_EQ(pit_DisplayMode, c.after) << c.operation << " " << c.value;
  }
}

}  // namespace
