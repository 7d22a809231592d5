// Tests of the flight frame: the layer order on both paths traced through recording layer
// routines, the cockpit-only view, the tactical map, glare, the flight's end, the debug text, the
// lock balance and the pending view change.
#include "flight/view/frame_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "flight/model/plane.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/display_fixture.h"
#include "graphics/draw.h"
#include "graphics/draw_view.h"
#include "graphics/frame.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d_test_support.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/sky.h"
#include "graphics/tri.h"
#include "graphics/viewcam.h"
#include "shell/file.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"
#include "tools/pak_writer.h"
#include "world/dcb.h"
#include "world/pak.h"

namespace {

// World units per foot: the camera height below, 5000 * kFoot, comes to 20,480,000 units.
constexpr int32_t kFoot = 4096;

// Each recording routine appends its word and a semicolon, so a single string comparison checks
// both which layers ran and in what order.
std::string g_trace;
void note(const std::string& s) { g_trace += s + ";"; }

// The state behind the recording layers. A non-zero word means the toggle is on; the words are
// int32_t so that a test can step through pointers to them.
struct Toggles {
  int32_t tactical_map, nav_overlay, keys, score, objectives, squadron, recent, paused, quiet;
  int32_t page;  // the page the recording page slots hold (0 none)
  uint8_t frozen;
} g_t;

// Both the player's object and the viewed object. It outlives each frame, so a test can see
// whether a change made for drawing, such as the hidden bit or a swapped model, was put back.
DCB g_player;

// Notes the near plane and the hidden bit at the moment the terrain is drawn, because the frame
// restores them before it returns and a check afterwards could not see them.
void terrain() {
  std::string s = "terrain near=" + std::to_string(view_NearPlane);
  if (view_Object) s += (view_Object->render_flags & 2) ? " hidden" : " shown";
  // The sky is on the screen before the terrain (top of a level view below the deck).
  if (disp_ScreenView.pixels && !disp_ScreenView.hardware) {
    // At two bytes a pixel, byte 640 of row 100 is pixel 320, the middle column. The memcpy reads
    // it without assuming alignment.
    uint16_t p;
    std::memcpy(&p, disp_ScreenView.pixels + 100 * disp_ScreenView.pitch + 640, 2);
    s += p ? " sky" : " nosky";
  }
  note(s);
}
// Both near planes are noted because the frame must lower the view's and the triangle code's
// together for the HUD: the traces expect 1648 twice, against 4096 for the terrain.
void hud(int32_t on_glass) {
  note("hud near=" + std::to_string(view_NearPlane) + "," + std::to_string(tri_NearPlane) +
       " glass=" + std::to_string(on_glass));
}
// Rebuilds the bits from g_t on each call, so a test changes a toggle just by writing its word.
// With nav_overlay and score set the answer is 0x2 | 0x8 = 0xA. The cockpit-only bit has no word
// here and stays off.
uint32_t toggles() {
  const std::pair<int32_t, uint32_t> words[] = {{g_t.tactical_map, FRAME_TOGGLE_TACTICAL_MAP},
                                                {g_t.nav_overlay, FRAME_TOGGLE_NAV_OVERLAY},
                                                {g_t.keys, FRAME_TOGGLE_KEYS},
                                                {g_t.score, FRAME_TOGGLE_SCORE},
                                                {g_t.objectives, FRAME_TOGGLE_OBJECTIVES},
                                                {g_t.squadron, FRAME_TOGGLE_SQUADRON},
                                                {g_t.recent, FRAME_TOGGLE_RECENT},
                                                {g_t.paused, FRAME_TOGGLE_PAUSED},
                                                {g_t.quiet, FRAME_TOGGLE_QUIET}};
  uint32_t bits = 0;
  for (const auto& [word, bit] : words)
    if (word) bits |= bit;
  return bits;
}
// Held outside the test because the cockpit_model hook is a plain function pointer, and a lambda
// that captured the model could not convert to one.
_PAK_HEADER* g_cockpit = nullptr;

// The last value is the near plane the entry brings. 0x4000 differs from the 0x2000 of SetUp,
// which shows whether the entry has been applied.
const _VIEW_ENTRY kOutside[1] = {{nullptr, 0, 0, 0x4000}};
const _VIEW_ENTRY kPanel[1] = {{nullptr, VIEW_PANEL, 0, 0x4000}};
const _VIEW_ENTRY kInside[1] = {{nullptr, VIEW_EYE_INSIDE2, 0, 0x4000}};
// Tests point entries at the view they want before requesting the slot. It has static storage
// because view_Slot still holds its address after the frame.
_VIEW_SLOT g_slot = {nullptr, 0, 1, kOutside, nullptr, 0, 0, 0, 0};

// Fills the layer record and the aircraft's cockpit slots with routines that write to g_trace,
// then sets a known sky, player and camera. A test adjusts g_t or view_Flags, renders and compares
// the trace.
class FrameTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    g_trace.clear();
    g_t = {};
    // An empty record first: routines not filled in below stay null and do nothing, so "command"
    // appears only in the test that installs frame_command.
    frame_Layers = _FRAME_LAYERS{};
    frame_Layers.draw_terrain = terrain;
    frame_Layers.toggles = toggles;
    // Leaves nav_overlay, paused and quiet alone, so a reset does not switch those off.
    frame_Layers.clear_toggles = [] {
      g_t.tactical_map = g_t.keys = g_t.score = g_t.objectives = g_t.squadron = g_t.recent = 0;
    };
    frame_Layers.select_page = [](int32_t n) {
      note("select" + std::to_string(n));
      g_t.page = n;
    };
    // The answer decides frame_PageKeys: page 4 answers 1 and takes the keys, page 6 answers 0,
    // and with no page nothing is noted.
    frame_Layers.draw_page = []() -> int32_t {
      if (!g_t.page) return 0;
      note("page" + std::to_string(g_t.page));
      return g_t.page != 6;  // the pause page leaves the keys to the game
    };
    frame_Layers.page_current = [] { return g_t.page != 0; };
    frame_Layers.close_pages = [] { g_t.page = 0; };
    frame_Layers.unfreeze_client = [] { g_t.frozen = 0; };
    frame_Layers.aircraft_hud = hud;
    frame_Layers.draw_tactical_map = [] { note("tacmap"); };
    frame_Layers.status_caption = [] { note("caption"); };
    frame_Layers.player_lines = [] { note("players"); };
    frame_Layers.goals_page = [] { note("goals"); };
    frame_Layers.key_help = [] { note("keyhelp"); };
    frame_Layers.squadron_page = [] { note("squadron"); };
    frame_Layers.message_repeater = [] { note("repeater"); };
    frame_Layers.timed_messages = [] { note("messages"); };
    frame_Layers.debug_pages = [] { note("debug"); };
    frame_Layers.weapon_overlay = [] { note("weapons"); };
    frame_Layers.bomb_overlay = [] { note("bombs"); };
    Plane.current_class.slots.panels_repaint = [] { note("panels"); };
    Plane.current_class.slots.panel_paint = [] { note("panel"); };
    Plane.current_class.slots.hud_glass_layer = [] { note("finish"); };
    Plane.current_class.slots.nav_overlay = [] { note("nav"); };
    // Must follow the hooks above, because the reset closes the pages and clears the toggles
    // through them.
    frame_ResetState();
    // Five bits of red, six of green and five of blue, the layout in which the tests read two-byte
    // pixels.
    gfx_SetPixelFormat(0xF800, 0x07E0, 0x001F);
    // Static because sky_CurrentColours keeps pointing at these rows after SetUp returns. Two rows
    // are checked later: {250, 250, 250} is the haze overlay's colour and the last row, {0, 0,
    // 20}, is the hardware clear's.
    static const uint8_t colours[SKY_COLOUR_COUNT][3] = {
        {40, 80, 200}, {120, 160, 240}, {90, 110, 60},   {70, 90, 40},    {60, 80, 30}, {30, 50, 10}, {10, 20, 90},
        {60, 90, 200}, {200, 200, 210}, {250, 250, 250}, {150, 150, 160}, {90, 90, 90}, {0, 0, 20}};
    for (int32_t i = 0; i < SKY_COLOUR_COUNT; ++i) sky_CurrentColours[i] = colours[i];
    sky_CloudDeck = 2000;
    sky_InsideCloud = sky_AboveCloud = sky_NearCloud = 0;
    sky_CloudProximity = 0;
    sky_BuildFadeTable();
    sky_BuildColourRamps();
    frame_GlareLevel = 0;
    g_player = DCB{};
    g_player.hit_points = 100;
    view_PlayerObject = view_Object = &g_player;
    view_Flags = 0;
    view_LookTransition = 0;
    view_SetRequestedSlot(nullptr);
    view_CameraPosition = {0, 5000 * kFoot, 0};
    view_CameraAngles = {0, 0, 0};
    view_RebuildCameraMatrix();
    // 0x2000 is 8192, unlike the 4096 and 1648 used inside the frame, so a near plane that is not
    // put back shows up.
    view_NearPlane = 0x2000;
    tri_NearPlane = 0x2000;
  }
  // The layers, class slots and view pointers are globals, so they are emptied here to keep later
  // tests from calling these recorders or reaching g_player.
  void TearDown() override {
    Plane.current_class.slots = {};
    frame_Layers = _FRAME_LAYERS{};
    view_PlayerObject = view_Object = nullptr;
    frame_FlightOver = 0;
    frame_DebugText = nullptr;
    DisplayTest::TearDown();
  }
};

// An inside view hides the player's own object while the terrain is drawn. The score toggle brings
// in "players" and the navigation toggle "nav"; traces of tests that leave them off lack both
// words.
TEST_F(FrameTest, SoftwareLayersInOrder) {
  view_Flags = VIEW_EYE_INSIDE2;
  g_t.nav_overlay = 1;
  g_t.score = 1;
  g_slot.entries = kOutside;
  // Requested before the frame but applied after drawing: the terrain still sees 4096 and not a
  // value from the slot's entry.
  view_SetRequestedSlot(&g_slot);
  frame_Render();
  EXPECT_EQ(g_trace,
            "terrain near=4096 hidden sky;hud near=1648,1648 glass=0;caption;players;nav;debug;messages;"
            "weapons;bombs;");
  // Everything put back: near planes, the hidden bit.
  EXPECT_EQ(view_NearPlane, 0x4000);  // the requested slot's entry, applied at the end
  // The slot changes the view's near plane alone, so the triangle code's plane returns to the
  // value from SetUp.
  EXPECT_EQ(tri_NearPlane, 0x2000);
  EXPECT_EQ(g_player.render_flags & 2, 0);
  EXPECT_EQ(view_Slot, &g_slot);
  EXPECT_EQ(view_RequestedSlot, nullptr);
  EXPECT_EQ(frame_Counter, 1u);
  EXPECT_EQ(disp_ScreenView.pixels, nullptr);  // unlocked
}

// The decision to clear is taken before this frame works out its own cloud flags, so it rests on
// what the last frame left. The second pass starts with sky_AboveCloud at 1, is cleared, and still
// ends with the flag at 0.
TEST_F(FrameTest, ClearFromThePreviousFramesCloudFlags) {
  for (int32_t above : {0, 1}) {
    disp_Lock();
    std::memset(disp_ScreenView.pixels, 0, size_t(disp_ScreenView.pitch) * 480);
    disp_Unlock();
    sky_AboveCloud = above;  // as the last frame left it; this one is below the deck
    // Two equal 16-bit halves, so a cleared pixel reads 0x1234 whichever half it falls on.
    sky_ClearFill = 0x12341234;
    frame_Render();
    EXPECT_EQ(sky_AboveCloud, 0);
    disp_Lock();
    uint16_t bottom;
    // Row 470 lies near the bottom of a level view, where neither the sky nor the recording
    // terrain paints, so the pixel keeps either the zero written above or the clear colour.
    std::memcpy(&bottom, disp_ScreenView.pixels + 470 * disp_ScreenView.pitch + 640, 2);
    disp_Unlock();
    EXPECT_EQ(bottom, above ? 0x1234 : 0) << above;
  }
}

// The pixel at the centre of the screen.
uint16_t centre_pixel() {
  disp_Lock();
  uint16_t p = 0;
  // Without a surface the lock leaves pixels null and the answer is 0. Otherwise byte 640 of row
  // 240 is pixel 320.
  if (disp_ScreenView.pixels) std::memcpy(&p, disp_ScreenView.pixels + 240 * disp_ScreenView.pitch + 640, 2);
  disp_Unlock();
  return p;
}

// Keeps pixels of an earlier frame from passing for something the next one drew. The size uses the
// pitch, since a row may be longer than its visible pixels.
void clear_screen() {
  disp_Lock();
  std::memset(disp_ScreenView.pixels, 0, size_t(disp_ScreenView.pitch) * disp_ScreenView.height);
  disp_Unlock();
}

// Renders one cockpit model through three views: the panel view, the panel view during a look
// transition, and the outside view with the own cockpit, followed by a plain outside view for
// comparison.
TEST_F(FrameTest, PanelViewDrawsTheCockpitOnlyUnlessALookTransitionRuns) {
  // A cockpit model: a box 1,024 ft ahead of the eye, in palette colour 5.
  TestFolder folder;
  // Drops files, models and materials kept from before, so that cockpit.pak is read from this
  // test's folder.
  file_ResetState();
  pak_FlushCache();
  pak_ClearMaterials();
  session_HasLocalPlayer = 1;
  // Entry 5 becomes (16 * 5, 255 - 80, 8 * 5) = (80, 175, 40), exactly the material colour given
  // to the box below.
  for (int32_t i = 1; i < 16; ++i) {
    pal_CurrentPalette[i * 3] = uint8_t(16 * i);
    pal_CurrentPalette[i * 3 + 1] = uint8_t(255 - 16 * i);
    pal_CurrentPalette[i * 3 + 2] = uint8_t(8 * i);
  }
  // The colour and shade tables derive from the palette, so they are rebuilt after it changes and
  // before the model is loaded and drawn.
  gfx_RebuildColourTables();
  pal_BuildShadeTable();
  draw_InstallShadeTable();
  rast_SelectFamily(RAST_FAMILY_16);
  PAKW_MESH mesh;
  PAKW_MATERIAL material;
  material.colour = 80u | 175u << 8 | 40u << 16;
  material.light = 0x80;
  mesh.materials = {material};
  pakw_AddBox(&mesh, {-0x8000, -0x8000, -0x8000}, {0x8000, 0x8000, 0x8000}, 0);
  pakw_FitRadius(&mesh);
  testkit_WriteFile("cockpit.pak", pakw_Build(pakw_SingleMesh("cockpit", mesh)));
  _PAK_HEADER* cockpit = pak_LoadFile("cockpit.pak", nullptr, nullptr);
  ASSERT_NE(cockpit, nullptr);
  g_cockpit = cockpit;
  view_Hooks.cockpit_model = [] { return g_cockpit; };
  // With all camera angles at 0 the view looks along z, so an offset in z alone puts the box over
  // the centre pixel that the test reads.
  g_player.position = {view_CameraPosition.x, view_CameraPosition.y, view_CameraPosition.z + 0x400000};
  g_player.draw = dcb_Draw;

  view_Flags = VIEW_PANEL;
  clear_screen();
  frame_Render();
  EXPECT_EQ(g_trace, "panels;panel;finish;hud near=1648,1648 glass=0;caption;debug;messages;weapons;bombs;");
  EXPECT_EQ(frame_OutsideView, 0);
  EXPECT_NE(centre_pixel(), 0);        // the cockpit model, without sky or terrain around it
  EXPECT_EQ(g_player.model, nullptr);  // the object's own model back
  g_trace.clear();
  // The same panel view now counts as an outside view: the panels are still repainted, but the
  // terrain replaces the "panel" and "finish" steps.
  view_LookTransition = 1;
  frame_Render();
  EXPECT_EQ(frame_OutsideView, 1);
  EXPECT_EQ(g_trace,
            "panels;terrain near=4096 shown sky;hud near=1648,1648 glass=0;caption;debug;messages;"
            "weapons;bombs;");
  // The own cockpit model in the outside view: the HUD on the glass first, then the finish.
  g_trace.clear();
  view_LookTransition = 0;
  view_Flags = VIEW_OWN_COCKPIT;
  clear_screen();
  frame_Render();
  EXPECT_EQ(g_trace,
            "terrain near=4096 shown sky;hud near=1648,1648 glass=1;finish;"
            "hud near=1648,1648 glass=0;caption;debug;messages;weapons;bombs;");
  const uint16_t with_cockpit = centre_pixel();
  view_Flags = 0;
  clear_screen();
  frame_Render();
  EXPECT_NE(centre_pixel(), with_cockpit);  // without the flag the centre shows the sky's horizon
  // The hook goes before the flush, because g_cockpit points into the cache being emptied.
  // TearDown does not reset this hook or the rasteriser family, so both are put back here.
  view_Hooks.cockpit_model = nullptr;
  pak_FlushCache();
  rast_SelectFamily(RAST_FAMILY_8);
}

// The map takes the place of the terrain, HUD and caption, while the debug pages, messages and
// weapon overlays still follow it.
TEST_F(FrameTest, TacticalMapReplacesTheViewAndTheCockpit) {
  g_t.tactical_map = 1;
  disp_Lock();
  // A marker value: a first byte still at 0x55 proves the frame left the screen edge alone, and 0
  // after the second frame proves it was cleared.
  std::memset(disp_ScreenView.pixels, 0x55, size_t(disp_ScreenView.pitch) * 480);
  disp_Unlock();
  frame_Render();
  EXPECT_EQ(g_trace, "tacmap;debug;messages;weapons;bombs;");
  disp_Lock();
  EXPECT_EQ(disp_ScreenView.pixels[0], 0x55);  // no screen edges cleared under the map
  disp_Unlock();
  g_t.tactical_map = 0;
  frame_Render();
  disp_Lock();
  EXPECT_EQ(disp_ScreenView.pixels[0], 0);
  disp_Unlock();
}

TEST_F(FrameTest, PagesTogglesAndTheFlightsEnd) {
  frame_Layers.frame_command = [] { note("command"); };
  // Pages outside 1 to 13 never reach the cockpit's table.
  for (int32_t n : {0, 14, -1, 255}) frame_SelectOverlayPage(n);
  EXPECT_EQ(g_trace, "");
  frame_SelectOverlayPage(4);
  EXPECT_EQ(g_trace, "select4;");
  g_trace.clear();
  // The three words bring in "keyhelp", "squadron" and "repeater", in that order, after the page.
  g_t.keys = 1;
  g_t.squadron = 1;
  g_t.recent = 1;
  frame_Render();
  // The deferred command runs first; a current page hides the caption.
  EXPECT_EQ(g_trace,
            "terrain near=4096 shown sky;hud near=1648,1648 glass=0;command;debug;page4;keyhelp;squadron;"
            "repeater;messages;weapons;bombs;");
  EXPECT_EQ(frame_PageKeys, 1);
  // Paused, or quiet: the page, but no toggles and no timed messages; the pause page keeps the keys.
  for (int32_t* word : {&g_t.paused, &g_t.quiet}) {
    g_trace.clear();
    *word = 1;
    g_t.page = 6;
    // The frame above left this at 1. Starting from 0 shows that page 6, which answers 0, does not
    // set it.
    frame_PageKeys = 0;
    // Called directly, without a whole frame, so the trace holds no terrain, HUD or caption.
    frame_DrawOverlays();
    EXPECT_EQ(g_trace, "command;debug;page6;weapons;bombs;");
    EXPECT_EQ(frame_PageKeys, 0);
    *word = 0;
  }
  // The flight over: only the debug pages and the weapon overlays; the freeze flag cleared.
  g_trace.clear();
  g_t.page = 4;
  g_t.frozen = 1;
  // Page 4 and the three toggles are still on, so their absence from the trace is due to this flag
  // alone.
  frame_FlightOver = 1;
  frame_Render();
  EXPECT_EQ(g_trace, "terrain near=4096 shown sky;hud near=1648,1648 glass=0;command;debug;weapons;bombs;");
  EXPECT_EQ(g_t.frozen, 0);
  // A flight's start closes the pages and clears the toggles.
  frame_ResetState();
  EXPECT_EQ(g_t.page, 0);
  EXPECT_EQ(g_t.keys + g_t.squadron + g_t.recent, 0);
}

// Checks both glare routines at a weak level, 0x800, which must leave no mark, and at 0x10000,
// which must.
TEST_F(FrameTest, GlareTintAndHazeOverlayByLevel) {
  disp_Lock();
  // The tint works on the current view's clip rectangle, so the locked screen has to be selected
  // first.
  draw_SetCurrentView(&disp_ScreenView);
  const uint16_t white = gfx_RgbToPixel16(255, 255, 255);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x)
      std::memcpy(disp_ScreenView.pixels + y * disp_ScreenView.pitch + 2 * x, &white, 2);
  frame_GlareLevel = 0x800;
  frame_DrawGlareTintSw();
  uint16_t p;
  std::memcpy(&p, disp_ScreenView.pixels + 200 * disp_ScreenView.pitch + 400, 2);
  EXPECT_EQ(p, white);
  frame_GlareLevel = 0x10000;
  frame_DrawGlareTintSw();
  std::memcpy(&p, disp_ScreenView.pixels + 200 * disp_ScreenView.pitch + 400, 2);
  EXPECT_NE(p, white);  // toward the smoke grey
  disp_Unlock();

  PluginRecorder recorder;
  ASSERT_TRUE(recorder.Bind());
  frame_GlareLevel = 0x800;
  frame_DrawHazeOverlayHw();
  EXPECT_TRUE(recorder.Polygons().empty());
  frame_GlareLevel = 0x10000;
  frame_DrawHazeOverlayHw();
  std::vector<TP_POLYGON> polys = recorder.Polygons();
  ASSERT_EQ(polys.size(), 2u);
  // The low three bytes are the {250, 250, 250} row of SetUp, and the top byte reaches 0xF0 at
  // this glare level.
  EXPECT_EQ(polys[0].vertex[0].light, 0xF0000000u | 250u << 16 | 250u << 8 | 250u);
  EXPECT_EQ(polys[0].flags, 0x20000u);
  EXPECT_EQ(polys[0].vertex[0].depth, 0x100);
  // TearDown does not clear this flag; left set, it would send the next test's frame down the
  // hardware path.
  hw3d_Active = 0;
}

TEST_F(FrameTest, DebugTextStopsAtThirtyLines) {
  std::string text;
  for (int32_t i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  frame_DebugText = text.c_str();
  EXPECT_EQ(frame_DrawDebugTextList(), 30);
  // A bare line feed also ends a line, and the last line counts without one.
  frame_DebugText = "one\ntwo";
  EXPECT_EQ(frame_DrawDebugTextList(), 2);
}

// Nothing can be drawn, so the trace stays empty, yet the requested view must still take effect:
// its flags reach view_Flags.
TEST_F(FrameTest, WithoutARenderSurfaceTheFrameStillEndsAndChangesTheView) {
  disp_Shutdown();
  g_slot.entries = kInside;
  view_SetRequestedSlot(&g_slot);
  frame_Render();
  EXPECT_EQ(g_trace, "");
  EXPECT_EQ(view_Slot, &g_slot);
  EXPECT_EQ(view_Flags, VIEW_EYE_INSIDE2);
  // Brings the display back for TearDown and the tests that follow.
  ASSERT_EQ(disp_Init(640, 480, 2, 1, 0), 0);
}

// The software flip and the hardware frame both run with the frame buffer released.
bool g_locked_at_flip = false;
// Renders the outside view, the panel view and the tactical map, since each takes a different way
// through the software frame. The callback ORs its result in, so one locked flip among them fails
// the test.
TEST_F(FrameTest, TheLockIsReleasedBeforeEveryFlip) {
  g_locked_at_flip = false;
  _OTW_FUNCTION* node = disp_AddOtwCallback(1, [] { g_locked_at_flip |= disp_ScreenView.pixels != nullptr; });
  frame_Render();
  view_Flags = VIEW_PANEL;
  frame_Render();
  g_t.tactical_map = 1;
  frame_Render();
  // The callback list outlives the test, so the node is taken out before the test ends.
  disp_RemoveOtwCallback(node);
  EXPECT_FALSE(g_locked_at_flip);
}

TEST_F(FrameTest, HardwareLayersInOrderWithABalancedLock) {
  PluginRecorder recorder;
  ASSERT_TRUE(recorder.Bind());
  ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, 640, 480, 2, 1, 1), 0) << recorder.Calls();
  ASSERT_TRUE(disp_ScreenView.hardware);
  draw_SetCurrentView(&disp_ScreenView);
  for (int32_t above : {0, 1}) {
    // Empties the record so that the call string begins with this frame; the check for a clear at
    // position 0 depends on it.
    recorder.Clear();
    g_trace.clear();
    sky_AboveCloud = above;
    view_Flags = VIEW_EYE_INSIDE;
    frame_Render();
    // The terrain note has no sky word here because the routine samples pixels only on a software
    // screen.
    EXPECT_EQ(g_trace, "terrain near=4096 hidden;hud near=1648,1648 glass=0;caption;debug;messages;weapons;bombs;");
    std::string calls = recorder.Calls();
    // The space colour clear only after a frame inside or above the deck.
    EXPECT_EQ(calls.find("SetColourEntry 3 0 0 20;ClearRect;") == 0, above == 1) << calls;
    auto count = [&](const char* word) {
      size_t n = 0;
      // Moves on by one character, so two neighbouring calls that share a semicolon are both
      // counted.
      for (size_t at = calls.find(word); at != std::string::npos; at = calls.find(word, at + 1)) ++n;
      return n;
    };
    // The search includes the semicolon before the call, which the first call in the string lacks,
    // so that one is added separately.
    size_t locks = count(";LockFrameBuffer;") + (calls.rfind("LockFrameBuffer;", 0) == 0 ? 1 : 0);
    size_t unlocks = count("UnlockFrameBuffer;");
    EXPECT_EQ(locks, unlocks) << calls;
    EXPECT_GE(locks, 1u);
    // "UnlockFrameBuffer;" is 18 characters long, so this checks that the frame's last plug-in
    // call releases the buffer.
    EXPECT_EQ(calls.substr(calls.size() - 18), "UnlockFrameBuffer;");
    // The sky's bands and deck arrived as polygons, drawn with the buffer unlocked.
    std::vector<TP_POLYGON> polys = recorder.Polygons();
    ASSERT_GT(polys.size(), 6u);
    for (const TP_POLYGON& p : polys) EXPECT_EQ(p.locked, 0);
  }
  hw3d_Active = 0;
}

}  // namespace
