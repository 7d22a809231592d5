// Display manager: mode rules, geometry and viewport, callback lists, locking and clearing.
#include "graphics/disp.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/dd.h"
#include "graphics/display_fixture.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/rast_internal.h"
#include "graphics/rast_tables.h"
#include "graphics/tri.h"
#include "shell/evp.h"

namespace {

// The callbacks append their letter here, so the string shows both which lists ran and in which
// direction each was walked.
std::string g_calls;
void cb_a() { g_calls += 'A'; }
void cb_b() { g_calls += 'B'; }
int32_t g_locks = 0, g_unlocks = 0, g_mode_changes = 0;
void count_lock() { g_locks++; }
void count_unlock() { g_unlocks++; }
void count_mode() { g_mode_changes++; }

// Counts locks, unlocks and mode changes for the length of one test body. It is built after the
// fixture's SetUp, so the first mode set there is not counted, and its destructor takes the three
// nodes off the lists before TearDown runs.
struct Counters {
  _OTW_FUNCTION* nodes[3];
  Counters() {
    // The counters are globals shared by the tests, so they start from zero before a callback can
    // run.
    g_locks = g_unlocks = g_mode_changes = 0;
    nodes[0] = disp_AddOtwCallback(3, count_lock);
    nodes[1] = disp_AddOtwCallback(4, count_unlock);
    nodes[2] = disp_AddOtwCallback(0, count_mode);
  }
  ~Counters() {
    for (auto* n : nodes) disp_RemoveOtwCallback(n);
  }
};

}  // namespace

// A windowed mode is refused when either side reaches the desktop's: 640x600 fails on 800x600 by
// its height alone. The exception is 640x480 on a desktop of that same size, which is accepted.
// Full-screen modes are not compared, so 1024x768 passes on 640x480.
TEST_F(DisplayTest, WindowedModesAreCheckedAgainstTheDesktop) {
  struct Case {
    int32_t desk_w, desk_h, w, h, windowed, expected;
  } cases[] = {
      {640, 480, 640, 480, 1, 0},    {800, 600, 640, 480, 1, 0},  {800, 600, 800, 600, 1, -1},
      {800, 600, 640, 600, 1, -1},   {640, 480, 320, 240, 1, 0},  {640, 480, 1024, 768, 0, 0},
      {1024, 768, 1024, 768, 1, -1}, {1024, 768, 800, 600, 1, 0},
  };
  for (const Case& c : cases) {
    disp_SetDesktopSize(c.desk_w, c.desk_h);
    EXPECT_EQ(disp_ValidateMode(c.w, c.h, 2, c.windowed, 0), c.expected)
        << c.w << "x" << c.h << " on " << c.desk_w << "x" << c.desk_h << " windowed " << c.windowed;
  }
  // A refused mode changes nothing.
  disp_SetDesktopSize(800, 600);
  Counters counters;
  // This asks for 1 byte per pixel while 2 is in force, so a partly stored request would show in
  // the checks below.
  EXPECT_EQ(disp_SetMode(DISP_ALL_FIELDS, 800, 600, 1, 1, 0), -1);
  EXPECT_EQ(disp_ScreenView.width, 640);
  EXPECT_EQ(disp_ScreenView.bytes, 2);
  EXPECT_EQ(g_mode_changes, 0);
}

TEST_F(DisplayTest, UnchangedOrEmptyRequestsDoNothingUnlessForced) {
  Counters counters;
  // With an empty mask the other arguments are not taken, although they all differ from the mode
  // in force.
  EXPECT_EQ(disp_SetMode(0, 1024, 768, 1, 0, 0), 0);
  // These are the values the fixture has already set, so there is nothing to change.
  EXPECT_EQ(disp_SetMode(DISP_ALL_FIELDS, 640, 480, 2, 1, 0), 0);
  EXPECT_EQ(g_mode_changes, 0);
  EXPECT_EQ(disp_ScreenView.width, 640);
  // DISP_ALL_FIELDS is -33, every bit but 0x20; adding DISP_FORCE gives -1, and the same mode is
  // made again.
  EXPECT_EQ(disp_SetMode(DISP_ALL_FIELDS | DISP_FORCE, 640, 480, 2, 1, 0), 0);
  EXPECT_EQ(g_mode_changes, 1);
  // Fields whose bit is clear keep their values.
  EXPECT_EQ(disp_SetMode(DISP_BYTES | DISP_WINDOWED, 0, 0, 1, 0, 0), 0);
  // The width passed was 0, but its mask bit was clear, so 640 stays.
  EXPECT_EQ(disp_ScreenView.width, 640);
  EXPECT_EQ(disp_ScreenView.bytes, 1);
  EXPECT_EQ(disp_Windowed(), 0);
}

TEST_F(DisplayTest, GeometryAndDefaultViewportFollowTheMode) {
  // The expected scale is width * 256 / 320, truncated: 1024 gives 819.2 and so 819.
  struct Case {
    int32_t w, h, bytes, scale;
  } cases[] = {{320, 240, 1, 256}, {640, 480, 2, 512}, {800, 600, 1, 640}, {1024, 768, 2, 819}};
  for (const Case& c : cases) {
    ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, c.w, c.h, c.bytes, 0, 0), 0);
    const _SCREEN_VIEW& v = disp_ScreenView;
    EXPECT_EQ(v.width, c.w);
    EXPECT_EQ(v.height, c.h);
    EXPECT_EQ(v.bytes, c.bytes);
    EXPECT_EQ(v.bits, c.bytes * 8);
    EXPECT_EQ(v.pitch, c.w * c.bytes);
    EXPECT_EQ(v.size, c.w * c.h * c.bytes);
    EXPECT_EQ(v.scale, c.scale);
    // This is the width over 320 in 16.16 fixed point: 640 gives 0x20000, or 2.0.
    EXPECT_EQ(v.width_ratio, c.w * 65536 / 320);
    EXPECT_EQ(v.caps, 0x10F);
    EXPECT_EQ(v.hardware, 0);
    // Software: rows 0-1 and the last two rows lie outside the clip window.
    EXPECT_EQ(v.clip_x0, 0);
    EXPECT_EQ(v.clip_y0, 2);
    EXPECT_EQ(v.clip_x1, c.w);
    EXPECT_EQ(v.clip_y1, c.h - 2);
    // The sub-pixel limits count 128ths of a pixel, so row 2 becomes 256.
    EXPECT_EQ(v.sub_y0, 2 << 7);
    EXPECT_EQ(v.sub_y1, (c.h - 2) << 7);
    EXPECT_EQ(v.centre_x, (c.w << 7) / 2);
    // The centre is half the clip window's size, measured from the window's own corner. At 480
    // rows the window has 476, so the centre is 238 pixels, which is screen row 240 once the 2
    // rows above are added.
    EXPECT_EQ(v.centre_y, ((c.h - 4) << 7) / 2);
  }
  // A value other than the default, so that the check for 0x1000 below proves the viewport call
  // sets the near plane.
  tri_NearPlane = 0x10000;
  // Another shade table in use (a terrain pass, say) gives way to the standard one.
  static _SHADE_TABLE standard, other;
  // The table pointer is global, so it is kept here and put back after the check. The check is an
  // EXPECT, which lets the test go on to restore it even on a failure.
  _SHADE_TABLE* const kept = rast_Tables.shade8;
  rast_Tables.shade8 = &standard;
  rast_SetShadeTable8(&other.rows[0][0]);
  disp_SetFullViewport();
  EXPECT_EQ(rast_State.shade8, &standard.rows[0][0]);
  rast_Tables.shade8 = kept;
  EXPECT_EQ(tri_NearPlane, 0x1000);
  EXPECT_EQ(disp_ScreenView.clip_y0, 0);
  // The last mode of the loop, 1024x768, is still in force, and the full viewport has no rows cut
  // off, so the centre is 384 pixels.
  EXPECT_EQ(disp_ScreenView.centre_y, (768 << 7) / 2);
}

TEST_F(DisplayTest, ViewRecordsProjectFromTheirClipWindow) {
  _SCREEN_VIEW view;
  draw_InitView(&view, nullptr, 640, 480, 2);
  EXPECT_EQ(view.scale, 512);
  // A shift by 6 is half of the shift by 7 that turns pixels into 128ths, so this is the middle of
  // 640 pixels.
  EXPECT_EQ(view.centre_x, 640 << 6);
  draw_SetViewClip(&view, 160, 0, 480, 240);
  EXPECT_EQ(view.scale, 512);  // left alone until the projection is updated
  draw_UpdateViewProjection(&view);
  // The scale now follows the clip window's width of 480 - 160 = 320, not the view's 640.
  EXPECT_EQ(view.scale, 256);
  EXPECT_EQ(view.centre_x, 320 << 6);
  EXPECT_EQ(view.centre_y, 240 << 6);
}

TEST_F(DisplayTest, CallbackListsRunInTheirFixedOrder) {
  // Each kind owns two neighbouring entries: kind * 2 holds cb_a, the older node, and the next one
  // holds cb_b.
  _OTW_FUNCTION* nodes[10];
  for (int32_t kind = 0; kind < 5; ++kind) {
    nodes[kind * 2] = disp_AddOtwCallback(kind, cb_a);
    nodes[kind * 2 + 1] = disp_AddOtwCallback(kind, cb_b);
    ASSERT_NE(nodes[kind * 2 + 1], nullptr);
    EXPECT_EQ(disp_OtwLists[kind].count, 2);
  }
  // Kinds outside 0 to 4 and a null function give no node, and the counts of the lists must not
  // grow.
  EXPECT_EQ(disp_AddOtwCallback(5, cb_a), nullptr);
  EXPECT_EQ(disp_AddOtwCallback(-1, cb_a), nullptr);
  EXPECT_EQ(disp_AddOtwCallback(1, nullptr), nullptr);

  g_calls.clear();
  disp_SetMode(DISP_ALL_FIELDS | DISP_FORCE, 640, 480, 2, 1, 0);
  EXPECT_EQ(g_calls, "AB");  // kind 0 (a software window has no clear, so no lock)
  g_calls.clear();
  disp_Lock();
  // "AB" means oldest first, the order of adding. The unlock list below runs the other way, newest
  // first, so that lock and unlock callbacks nest.
  EXPECT_EQ(g_calls, "AB");  // kind 3
  g_calls.clear();
  disp_Unlock();
  EXPECT_EQ(g_calls, "BA");  // kind 4
  g_calls.clear();
  disp_Flip();
  // The frame is not locked here, so kinds 3 and 4 add no letters. Kind 1 runs oldest first and
  // kind 2 newest first.
  EXPECT_EQ(g_calls, "ABBA");  // kind 1, then kind 2

  // Removing the oldest of a list keeps the rest linked in order.
  disp_RemoveOtwCallback(nodes[2]);
  EXPECT_EQ(disp_OtwLists[1].count, 1);
  EXPECT_EQ(disp_OtwLists[1].tail, nodes[3]);
  g_calls.clear();
  disp_Flip();
  // Kind 1 has only cb_b left, which gives the first B; kind 2 still gives "BA".
  EXPECT_EQ(g_calls, "BBA");
  disp_RemoveOtwCallback(nullptr);
  for (int32_t i = 0; i < 10; ++i) {
    // Node 2 was already removed above and must not be passed again.
    if (i != 2) disp_RemoveOtwCallback(nodes[i]);
  }
  for (int32_t kind = 0; kind < 5; ++kind) {
    EXPECT_EQ(disp_OtwLists[kind].count, 0);
    EXPECT_EQ(disp_OtwLists[kind].tail, nullptr);
    EXPECT_EQ(disp_OtwLists[kind].head, nullptr);
  }
}

TEST_F(DisplayTest, LockingTwiceLocksOnceAndUnlockingUnlockedDoesNothing) {
  Counters counters;
  // The fixture leaves the display unlocked, so this call must not reach the unlock callbacks.
  disp_Unlock();
  EXPECT_EQ(g_unlocks, 0);
  disp_Lock();
  disp_Lock();
  EXPECT_EQ(g_locks, 1);
  EXPECT_TRUE(disp_IsLocked());
  // The screen view has a pixel pointer only between lock and unlock; the lock also hands it to
  // the current view and the overlay.
  EXPECT_NE(disp_ScreenView.pixels, nullptr);
  EXPECT_EQ(draw_CurrentView.pixels, disp_ScreenView.pixels);
  EXPECT_EQ(evp_Current.pixels, disp_ScreenView.pixels);
  EXPECT_EQ(evp_Current.width, 640);
  // A new overlay covers the screen until the next viewport call clips it.
  EXPECT_EQ(evp_Current.clip_y1, 479);
  disp_ResetViewport();
  disp_Unlock();
  disp_Unlock();
  EXPECT_EQ(g_unlocks, 1);
  EXPECT_EQ(disp_ScreenView.pixels, nullptr);
  EXPECT_EQ(evp_Current.pixels, nullptr);
  // The current view keeps what the lock gave it.
  EXPECT_NE(draw_CurrentView.pixels, nullptr);
  disp_Lock();
  // The clip set by disp_ResetViewport outlives the unlock. The view's rows 2 up to but not
  // including 478 become 2 to 477 in the overlay's inclusive form.
  EXPECT_EQ(evp_Current.clip_y0, 2);
  EXPECT_EQ(evp_Current.clip_y1, 477);
  disp_Unlock();
}

TEST_F(DisplayTest, OnlyAGeometryChangeRunsTheLockPair) {
  Counters counters;
  // Full screen at the same size: only the windowed flag changed, so only the clear locks.
  ASSERT_EQ(disp_SetMode(DISP_WINDOWED, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(g_locks, 1);
  EXPECT_EQ(g_mode_changes, 1);
  // Back to a window: no pair and no clear.
  ASSERT_EQ(disp_SetMode(DISP_WINDOWED, 0, 0, 0, 1, 0), 0);
  EXPECT_EQ(g_locks, 1);
  // A new size in a window: the pair only.
  ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, 800, 600, 2, 1, 0), 0);
  // 800x600 is allowed in a window because the fixture's desktop is 1024x768. The pair adds one
  // lock to the one counted before.
  EXPECT_EQ(g_locks, 2);
  EXPECT_EQ(g_unlocks, 2);
  EXPECT_EQ(g_mode_changes, 3);
  EXPECT_FALSE(disp_IsLocked());
}

TEST_F(DisplayTest, ClearZeroesTheFrameAndRestoresTheLockState) {
  disp_Lock();
  uint8_t* pixels = disp_ScreenView.pixels;
  ASSERT_NE(pixels, nullptr);
  pixels[0] = 0x55;
  // This is the frame's last byte, 614399, so a clear that stops short would be seen.
  pixels[640 * 480 * 2 - 1] = 0x66;
  disp_Clear();
  EXPECT_TRUE(disp_IsLocked());
  // The pointer taken before the clear may still be read because the lock is held throughout.
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[640 * 480 * 2 - 1], 0);
  disp_Unlock();
  disp_Clear();
  EXPECT_FALSE(disp_IsLocked());
}

TEST_F(DisplayTest, LockForCapsFollowsTheMask) {
  disp_LockForCaps(0x1);  // software stores 0x10F
  EXPECT_TRUE(disp_IsLocked());
  // 0x10F has bit 0x1 set and so locks; 0x106 has it clear, and the same call must then unlock.
  disp_ScreenView.caps = 0x106;
  disp_LockForCaps(0x1);
  EXPECT_FALSE(disp_IsLocked());
}

TEST_F(DisplayTest, ABackEndFailureLeavesTheEarlierSoftwareMode) {
  Counters counters;
  // Full-screen modes pass validation; one the layer cannot make fails afterwards.
  EXPECT_EQ(disp_SetMode(DISP_ALL_FIELDS, 5000, 5000, 2, 0, 0), -1);
  // The failed request must leave the whole former mode in force, with a frame that can still be
  // locked.
  EXPECT_EQ(disp_ScreenView.width, 640);
  EXPECT_EQ(disp_ScreenView.height, 480);
  EXPECT_EQ(disp_Windowed(), 1);
  EXPECT_TRUE(dd_ModeSet());
  EXPECT_TRUE(dd_IsWindowed());
  disp_Lock();
  EXPECT_NE(disp_ScreenView.pixels, nullptr);
  disp_Unlock();
}

TEST_F(DisplayTest, FitWindowSizesTheClientAreaWithinTheDesktop) {
  int32_t desk_w = 0, desk_h = 0;
  // The window is limited by the platform's real desktop, not by the size given to
  // disp_SetDesktopSize in the fixture.
  plat_GetDesktopMode(&desk_w, &desk_h, nullptr);
  disp_FitWindow(app_State.main_window, 640, 480);
  PLAT_RECT client = plat_GetClientRect(app_State.main_window);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_FLOAT_EQ(disp_WindowScaleX, 1.0f);
  disp_FitWindow(app_State.main_window, desk_w * 2, desk_h * 2);
  client = plat_GetClientRect(app_State.main_window);
  EXPECT_EQ(client.right, desk_w);
  EXPECT_EQ(client.bottom, desk_h);
  // The client area stops at the desktop while the mode is twice as wide, so the virtual cursor
  // moves two mode pixels for each window pixel.
  EXPECT_FLOAT_EQ(disp_WindowScaleX, 2.0f);
  // The vertical scale carries an additional factor of 1.01, giving 2.02 here.
  EXPECT_FLOAT_EQ(disp_WindowScaleY, 2.0f * 1.01f);
  // The main window is made once for the suite, so its size is put back for the tests that follow.
  disp_FitWindow(app_State.main_window, 640, 480);
}
