// Screen services: the shake, the frame rate, screenshots, blackout and redout, the glare
// palette, fills, time compression and the end of a frame.
#include "graphics/frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/dd.h"
#include "graphics/display_fixture.h"
#include "graphics/frame_hooks.h"
#include "graphics/pal.h"
#include "graphics/tri.h"
#include "shell/bin.h"
#include "shell/clock.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "tools/bin_writer.h"

namespace {

// Drives the screen services through their shared globals and checks what they leave in the frame,
// the palette, the files and the hooks. Small recorders take the place of the hook routines and of
// the plug-in's polygon call, and keep what they were given for the checks. The fixture puts
// hooks, flags and blackout values into a known state before a test. The screenshot count lasts
// for the whole run, so tests compare it with its value just before the call.
std::vector<std::string> g_messages;
void record_message(const char* text) { g_messages.push_back(text); }
int32_t g_stick = 0, g_cursor_frames = 0, g_colour_modes = 0, g_presents = 0;
void count_present(int32_t, int32_t) { ++g_presents; }

struct Fan {
  _POLY_VERTEX a, b, c;
  uint32_t colour, flags;
};
std::vector<Fan> g_fan;
void record_polygon(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, uint32_t colour,
                    uint32_t flags, int32_t) {
  // The vertices are copied because the pointers lead to locals of the drawing routine, which are
  // gone when the checks run.
  g_fan.push_back({*a, *b, *c, colour, flags});
}

std::vector<uint8_t> read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  // A file that cannot be opened gives an empty vector, so the size checks report it.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FrameTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    file_ResetState();
    g_messages.clear();
    session_IsLocal = session_IsMission = 0;
    g_stick = g_cursor_frames = g_colour_modes = g_presents = 0;
    // Emptying the record first leaves the slots not set below null, and callers skip a null slot.
    frame_Hooks = _FRAME_HOOKS{};
    frame_Hooks.post_message = record_message;
    frame_Hooks.stick_moved = [] { return g_stick; };
    frame_Hooks.cursor_frame = [] { ++g_cursor_frames; };
    frame_Hooks.apply_colour_mode = [] { ++g_colour_modes; };
    app_SetTimeCompression(1);
    // The blackout routines draw nothing without this bit, so tests that need the refusal clear it
    // themselves.
    view_Flags = 0x100;
    frame_BlackoutMode = 0;
    frame_BlackoutIntensity = 0;
  }
  void TearDown() override {
    frame_Hooks = _FRAME_HOOKS{};
    app_SetTimeCompression(1);
    session_IsLocal = session_IsMission = 0;
    dd_SetPostPresentHook(nullptr);
    DisplayTest::TearDown();
  }
  // Fills the locked frame with a pattern of 16-bit pixels.
  void fill16() {
    disp_Lock();
    for (int32_t y = 0; y < disp_ScreenView.height; ++y)
      for (int32_t x = 0; x < disp_ScreenView.width; ++x) {
        // The cast wraps modulo 65536, which spreads the values over the bits of all three
        // channels. The frame is still locked on return, and the calling test unlocks it.
        uint16_t p = static_cast<uint16_t>(x * 131 + y * 7919);
        std::memcpy(disp_ScreenView.pixels + y * disp_ScreenView.pitch + x * 2, &p, 2);
      }
  }
  TestFolder folder_;
};

TEST_F(FrameTest, ShakeFollowsTheCurveAndThePatternAndIsRemovedAfterTheFrame) {
  struct Case {
    float amplitude;
    int32_t p;
  } cases[] = {{1.0f, 16}, {0.5f, 1}, {0.25f, 0}, {0.0f, 0}};
  // The expected offsets are not proportional to the amplitude: half of it gives 1 instead of 8,
  // and a quarter already gives 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amplitude);
    frame_Counter = 2;  // pattern (+, -)
    int32_t centre_x = disp_ScreenView.centre_x, centre_y = disp_ScreenView.centre_y;
    frame_ShakeAmplitude = c.amplitude;
    frame_ApplyScreenShake();
    EXPECT_EQ(frame_ShakeOffset.x, c.p);
    EXPECT_EQ(frame_ShakeOffset.y, -c.p);
    // The centre moves in steps 128 times finer than the whole-pixel offset, so 16 becomes 2048,
    // while shake_y keeps the whole number.
    EXPECT_EQ(frame_ShakeOffset.x_sub, c.p * 128);
    EXPECT_EQ(disp_ScreenView.centre_x, centre_x + c.p * 128);
    EXPECT_EQ(disp_ScreenView.centre_y, centre_y - c.p * 128);
    EXPECT_EQ(disp_ScreenView.shake_y, -c.p);
    // Removal has to restore the exact centre, or the offsets would add up from frame to frame; it
    // also clears the amplitude, so the next shake needs a new request.
    frame_RemoveScreenShake();
    EXPECT_EQ(disp_ScreenView.centre_x, centre_x);
    EXPECT_EQ(disp_ScreenView.shake_y, 0);
    EXPECT_EQ(frame_ShakeAmplitude, 0.0f);
  }
  // Pattern 1 is (-, 0), pattern 3 (0, +).
  for (uint32_t k : {1u, 3u}) {
    // Adding 8 must not change the pattern: counters 9 and 11 have to act like 1 and 3.
    frame_Counter = k + 8;
    frame_ShakeAmplitude = 1.0f;
    frame_ApplyScreenShake();
    EXPECT_EQ(frame_ShakeOffset.x, k == 1 ? -16 : 0);
    EXPECT_EQ(frame_ShakeOffset.y, k == 1 ? 0 : 16);
    frame_RemoveScreenShake();
  }
}

TEST_F(FrameTest, FrameRateIsMeasuredOverAtLeastFortyTicks) {
  frame_ResetFrameRate();
  app_TickCount = 500;
  frame_MeasureFrameRate();  // starts counting
  // 59 frames within 39 ticks change nothing; the sixtieth at tick 40 gives 60.0.
  for (int32_t f = 1; f <= 60; ++f) {
    // Tick 539 is 39 after the start, one short of the interval. Sixty frames over the 40 ticks to
    // 540 must read 60.0, stored as 60 << 16.
    app_TickCount = f < 60 ? 539 : 540;
    frame_MeasureFrameRate();
    if (f < 60) {
      EXPECT_EQ(frame_Rate, 0) << "frame " << f;
    }
  }
  EXPECT_EQ(frame_Rate, 60 << 16);
  // Counting starts again: 20 frames over 39 ticks change nothing yet.
  for (int32_t f = 1; f <= 20; ++f) {
    // Integer division spreads the frames over ticks 541 to 579, again 39 after the restart, so
    // the old rate has to stand.
    app_TickCount = 540 + f * 39 / 20;
    frame_MeasureFrameRate();
  }
  EXPECT_EQ(frame_Rate, 60 << 16);
}

TEST_F(FrameTest, SixteenBitScreenshotsAreRawRgbOfTheNextFreeName) {
  // The windowed pass comes first and takes number 0000; its file is still there when the
  // full-screen pass runs, which therefore gets 0001.
  for (int32_t windowed : {1, 0}) {
    SCOPED_TRACE(windowed ? "5-5-5" : "5-6-5");
    ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, 640, 480, 2, windowed, 0), 0);
    uint32_t r, g, b, a;
    dd_GetChannelMasks(&r, &g, &b, &a);
    fill16();
    int32_t count = frame_ScreenshotCount();
    // The frame is already locked by fill16, so the screenshot leaves that lock alone and the
    // pixels can still be compared below.
    frame_SaveScreenshot();
    EXPECT_EQ(frame_ScreenshotCount(), count + 1);
    const char* name = windowed ? "SNAP0000.RAW" : "SNAP0001.RAW";
    ASSERT_EQ(g_messages.back(), "Saved '" + std::string(name) + "'");
    std::vector<uint8_t> raw = read_file(name);
    ASSERT_EQ(raw.size(), 640u * 480 * 3);
    for (int32_t x : {0, 1, 77, 639}) {
      uint16_t p;
      std::memcpy(&p, disp_ScreenView.pixels + 5 * disp_ScreenView.pitch + x * 2, 2);
      const uint8_t* rgb = &raw[(5 * 640 + x) * 3];
      // The green mask tells the formats apart: 0x7E0 means six green bits with red at bit 11,
      // otherwise five with red at bit 10.
      int32_t green_bits = g == 0x7E0 ? 6 : 5, red_shift = g == 0x7E0 ? 11 : 10;
      // Widening fills the low bits with zeros, so a full 5-bit field of 31 becomes 248, not 255,
      // and a full 6-bit one 252.
      EXPECT_EQ(rgb[0], ((p >> red_shift) & 31) << 3);
      EXPECT_EQ(rgb[1], ((p >> 5) & ((1 << green_bits) - 1)) << (8 - green_bits));
      EXPECT_EQ(rgb[2], (p & 31) << 3);
    }
    disp_Unlock();
  }
  // Without memory for the buffer the screenshot is skipped: no file, no message, no count.
  void* mark = mem_Alloc(0, 4, 0, "screenshot test mark");
  // Takes blocks until not even 64 KB can be had, so the 640 * 480 * 3 = 921600 bytes of the
  // picture cannot be allocated. Releasing from the mark then gives back the fillers together.
  while (mem_Alloc(64 * 1024, 4, 0, "filler")) {
  }
  int32_t count = frame_ScreenshotCount();
  size_t messages = g_messages.size();
  fill16();
  frame_SaveScreenshot();
  disp_Unlock();
  mem_ReleaseFrom(mark);
  EXPECT_EQ(frame_ScreenshotCount(), count);
  EXPECT_EQ(g_messages.size(), messages);
  EXPECT_EQ(file_Exists("SNAP0002.RAW"), 0);
}

TEST_F(FrameTest, EightBitScreenshotsTakeTheFirstFreePcxName) {
  ASSERT_EQ(disp_SetMode(DISP_ALL_FIELDS, 640, 480, 1, 1, 0), 0);
  // The 16 characters written here must survive: the size check below shows that the taken name
  // was passed over and not overwritten.
  testkit_WriteText("SNAP0000.PCX", "an earlier run's");
  int32_t count = frame_ScreenshotCount();
  frame_SaveScreenshot();
  EXPECT_EQ(g_messages.back(), "Saved 'SNAP0001.PCX'");
  EXPECT_EQ(read_file("SNAP0000.PCX").size(), 16u);
  // A PCX file has a 128-byte header and ends in a 769-byte palette block, a marker and 256 * 3
  // colour bytes; anything beyond that is picture data.
  EXPECT_GT(read_file("SNAP0001.PCX").size(), 128u + 769u);
  EXPECT_EQ(frame_ScreenshotCount(), count + 1);
  // No lock was held before the call, so the screenshot had to take its own and give it back.
  EXPECT_FALSE(disp_IsLocked());
}

TEST_F(FrameTest, SoftwareBlackoutTintsAboveItsThresholdInCockpitViewsOnly) {
  struct Case {
    int32_t mode, intensity;
    uint32_t flags;
    bool drawn;
  } cases[] = {{1, 0x80, 0x100, false},
               {1, 0x90, 0x100, true},
               {2, 0x800, 0x100, true},
               {1, 0x800, 0x0, false},
               {0, 0x800, 0x100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.intensity));
    // A fresh pattern for each row keeps the tint of an earlier row out of the comparison.
    fill16();
    std::vector<uint8_t> before(disp_ScreenView.pixels, disp_ScreenView.pixels + disp_ScreenView.pitch * 480);
    frame_BlackoutMode = c.mode;
    frame_BlackoutIntensity = c.intensity;
    view_Flags = c.flags;
    frame_DrawBlackoutSw();
    bool changed = std::memcmp(before.data(), disp_ScreenView.pixels, before.size()) != 0;
    EXPECT_EQ(changed, c.drawn);
    disp_Unlock();
  }
  frame_BlackoutMode = 1;
  view_Flags = 0x100;
  frame_BlackoutIntensity = 0x5000;
  frame_DrawBlackoutSw();
  EXPECT_EQ(frame_BlackoutIntensity, 0xFFF);
  disp_Unlock();
}

TEST_F(FrameTest, HardwareBlackoutDrawsTheFanAtAnyIntensity) {
  auto saved = hw3d_Descriptor.hw3d_DrawColourPolygon;
  // The hardware routine returns early when this slot is null, so the recorder is needed for any
  // triangle to be seen.
  hw3d_Descriptor.hw3d_DrawColourPolygon = record_polygon;
  struct Case {
    int32_t mode, intensity;
    uint32_t flags;
    size_t triangles;
    uint32_t colour, edge_alpha, centre_alpha;
  } cases[] = {{1, 0, 0x100, 4, 0, 0, 0},
               {2, 0x800, 0x100, 4, 0xFF, 0x80, 0x40},
               {1, 0xFFF, 0x100, 4, 0, 0xFF, 0xBF},
               {1, 0x800, 0x80, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.intensity));
    g_fan.clear();
    frame_BlackoutMode = c.mode;
    frame_BlackoutIntensity = c.intensity;
    view_Flags = c.flags;
    frame_DrawBlackoutHw();
    ASSERT_EQ(g_fan.size(), c.triangles);
    if (!c.triangles) continue;
    EXPECT_EQ(g_fan[0].colour, c.colour);
    EXPECT_EQ(g_fan[0].flags, 0x20000u);
    EXPECT_EQ(g_fan[0].a.screen_x, disp_ScreenView.centre_x);
    EXPECT_EQ(g_fan[0].a.light, c.centre_alpha << 24 | 0xFFFFFFu);
    EXPECT_EQ(g_fan[0].b.light, c.edge_alpha << 24 | 0xFFFFFFu);
    EXPECT_EQ(g_fan[1].b.screen_x, disp_ScreenView.sub_x1);
    EXPECT_EQ(g_fan[1].b.screen_y, disp_ScreenView.sub_y1);
    EXPECT_EQ(g_fan[3].c.screen_x, disp_ScreenView.sub_x0);
    EXPECT_EQ(g_fan[3].c.depth, 0x1000);
  }
  hw3d_Descriptor.hw3d_DrawColourPolygon = saved;
  disp_Unlock();
}

TEST_F(FrameTest, GlareShowsTheWorkingPaletteThenTheNormalOne) {
  for (int32_t i = 0; i < 768; ++i) {
    // Byte 300 belongs to entry 100, so it reads 100 in the normal palette and 250 in the working
    // one, which tells the two apart.
    frame_NormalPalette[i] = static_cast<uint8_t>(i / 3);
    frame_WorkingPalette[i] = 250;
  }
  frame_GlareRequest = 1;
  frame_UpdateGlarePalette();
  EXPECT_EQ(frame_GlareRequest, 0);
  EXPECT_EQ(pal_CurrentPalette[300], 250);
  // The first call used up the request, so this one finds none and has to bring the normal palette
  // back.
  frame_UpdateGlarePalette();  // the glare has ended
  EXPECT_EQ(pal_CurrentPalette[300], 100);
  frame_ResetWorkingPalette();
  EXPECT_EQ(frame_WorkingPalette[300], 100);
}

TEST_F(FrameTest, ScreenEdgesAndFillsCoverTheirRows) {
  disp_SetViewport(0, 10, 640, 470);
  disp_Lock();
  frame_FillScreen(0x12345678u);
  uint32_t word;
  // Offset 1276 is 640 * 2 - 4, the last four bytes of the bottom row, which shows that the fill
  // ignores the viewport set above.
  std::memcpy(&word, disp_ScreenView.pixels + 479 * disp_ScreenView.pitch + 1276, 4);
  EXPECT_EQ(word, 0x12345678u);
  frame_ClearScreenEdges();
  const uint8_t* p = disp_ScreenView.pixels;
  int32_t pitch = disp_ScreenView.pitch;
  // No byte of the fill value is zero, so a zero here can only come from the clearing.
  EXPECT_EQ(p[disp_ScreenView.clip_y0 * pitch + 7], 0);  // the clip window's first row too
  EXPECT_NE(p[(disp_ScreenView.clip_y0 + 1) * pitch + 7], 0);
  EXPECT_NE(p[477 * pitch + 7], 0);
  EXPECT_EQ(p[478 * pitch + 7], 0);
  EXPECT_EQ(p[479 * pitch + pitch - 1], 0);
  disp_Unlock();
}

TEST_F(FrameTest, TimeCompressionOnlyInALocalMissionAndTheStickCancelsIt) {
  BINW_TABLE table;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(binw_Compile("327 = Time compression %dx\n", &table, &error)) << error;
  ASSERT_TRUE(binw_Build(table, &bytes, &error)) << error;
  _TEXT_RESOURCE* saved = bin_GameStrings;
  bin_SetGameStrings(bin_Relocate(bytes.data(), static_cast<int32_t>(bytes.size())));
  ASSERT_NE(bin_GameStrings, nullptr);
  // A refused request must be silent: the factor stays 1 and no message is posted. The next steps
  // add one session flag at a time, and the request passes once both are set.
  frame_SetTimeCompressionC(6);
  EXPECT_EQ(frame_TimeCompression.load(), 1);
  EXPECT_TRUE(g_messages.empty());
  session_IsLocal = 1;  // a local game, but not a mission
  frame_SetTimeCompressionC(6);
  EXPECT_EQ(frame_TimeCompression.load(), 1);
  session_IsMission = 1;
  frame_SetTimeCompressionC(12);
  EXPECT_EQ(frame_TimeCompression.load(), 12);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Time compression 12x");
  frame_CancelTimeCompression();  // the stick rests
  EXPECT_EQ(frame_TimeCompression.load(), 12);
  g_stick = 1;
  frame_CancelTimeCompression();
  EXPECT_EQ(frame_TimeCompression.load(), 1);
  EXPECT_EQ(g_messages.back(), "Time compression 1x");
  bin_Free(bin_GameStrings);
  bin_SetGameStrings(saved);
}

TEST_F(FrameTest, TheWindowedToggleChangesTheModeAndTheLevelColours) {
  // The desktop has to be larger than the window, or the toggle back to windowed mode would be
  // refused.
  disp_SetDesktopSize(1024, 768);
  ASSERT_EQ(disp_Windowed(), 1);
  frame_ToggleWindowed();
  EXPECT_EQ(disp_Windowed(), 0);
  EXPECT_EQ(g_colour_modes, 1);
  frame_ToggleWindowed();
  EXPECT_EQ(disp_Windowed(), 1);
  // A window as large as the desktop is refused: nothing changes.
  ASSERT_EQ(disp_SetMode(DISP_WINDOWED, 0, 0, 0, 0, 0), 0);
  disp_SetDesktopSize(640, 400);
  frame_ToggleWindowed();
  EXPECT_EQ(disp_Windowed(), 0);
  // Still 2 from the two toggles that succeeded: the direct mode change does not go through the
  // hook, and the refused toggle returns before it.
  EXPECT_EQ(g_colour_modes, 2);
}

TEST_F(FrameTest, TheEndOfAFrameStepsTheCursorAndPresents) {
  dd_SetPostPresentHook(count_present);
  frame_EndFrame();
  EXPECT_EQ(g_cursor_frames, 1);
  EXPECT_EQ(g_presents, 1);
}

}  // namespace
