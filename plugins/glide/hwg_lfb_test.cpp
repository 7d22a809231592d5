// The renderer plug-in's frame-buffer locks, sprites, heat haze and statistics over the recording
// runtime: what a lock refuses and reports, the statistics' lines and memory map, the sprite's
// square, the haze's bands and the dump file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "plugins/glide/hwg_test_support.h"

namespace {

// Each call is a report with side effects: it uses up one of an error's 40 showings and, during a
// 16-bit lock, paints the memory map. The rows are copied out, so later reports cannot change a
// result.
std::vector<std::string> stats_lines() {
  const char* text = nullptr;
  int32_t stride = 0, count = 0;
  hw3d_Descriptor.hw3d_GetStatsLines(&text, &stride, &count);
  EXPECT_EQ(stride, 80);
  std::vector<std::string> out;
  for (int32_t i = 0; i < count; ++i) out.emplace_back(text + i * stride);
  return out;
}

struct Corner {
  float x, y;
};

// Reads the vertices in the order they were traced, so every three corners make one triangle.
std::vector<Corner> corners_of(const std::string& trace) {
  std::vector<Corner> out;
  for (size_t at = trace.find("{x "); at != std::string::npos; at = trace.find("{x ", at + 1)) {
    Corner c{};
    if (std::sscanf(trace.c_str() + at, "{x %f y %f", &c.x, &c.y) == 2) out.push_back(c);
  }
  return out;
}

class GlideFrameBuffer : public ::testing::Test {
 protected:
  GlideRig rig;
  const _HW3D_DESCRIPTOR& d = hw3d_Descriptor;
  _POLY_VERTEX a = glide_Vertex(10, 10, 0x1000, 0x00808080), b = glide_Vertex(100, 10, 0x1000, 0x00808080),
               c = glide_Vertex(10, 100, 0x1000, 0x00808080);
};

}  // namespace

TEST_F(GlideFrameBuffer, ALockRefusesDrawingAndTheErrorEndsFortyReports) {
  rig.Open();
  int32_t stride = 0;
  void* pixels = d.hw3d_LockFrameBuffer(&stride);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(stride, 2048);
  EXPECT_EQ(d.settings->locked, 1);
  // Discards the calls of the open and the lock, so the empty trace below speaks for the two
  // refused draws alone.
  rig.Take();
  d.hw3d_DrawColourPolygon(&a, &b, &c, 0x00FFFFFF, 0, 0);
  // A null list of no records would otherwise answer 0; the 1 shows that the lock is tested first.
  EXPECT_EQ(d.hw3d_DrawSprites(nullptr, 0, 76), 1);
  EXPECT_EQ(rig.Take(), "");
  EXPECT_EQ(d.hw3d_UnlockFrameBuffer(), 0);
  EXPECT_EQ(d.settings->locked, 0);
  // The swap rolls the counters, which puts the lock into the last frame's figures that are
  // checked below.
  d.hw3d_SwapBuffers();
  for (int32_t report = 0; report < 40; ++report)
    EXPECT_EQ(stats_lines().back(), "ERR: Attempted color poly blit during LFB Lock") << report;
  // The 41st report: the error line is gone and the counters' last line ends the list again.
  EXPECT_EQ(stats_lines().back().rfind("Color Switches:", 0), 0u);
  EXPECT_NE(std::find(stats_lines().begin(), stats_lines().end(), "Num LFB Locks:  1"), stats_lines().end());
  // A 32-bit lock under option 3 has its own stride; the front buffer locks without the flag.
  d.hw3d_SetOption(3, 1);
  EXPECT_NE(d.hw3d_LockFrameBuffer(&stride), nullptr);
  // Twice the 2048 of the 16-bit lock: 1024 pixels a row at 4 bytes instead of 2.
  EXPECT_EQ(stride, 4096);
  d.hw3d_UnlockFrameBuffer();
  EXPECT_NE(d.hw3d_LockFrontBuffer(&stride), nullptr);
  EXPECT_EQ(d.settings->locked, 0);
  d.hw3d_UnlockFrontBuffer();
}

// Nine lines are common to all boards: 9 + 2 for one unit, 9 + 4 for two, and one more for an
// error. The third case follows one that left an error showing, so its 13 lines also need the open
// to start without it.
TEST_F(GlideFrameBuffer, TheStatisticsHaveTwoLinesAUnitAndOneForAnError) {
  struct Case {
    const char* board;
    bool error;
    size_t lines;
  } cases[] = {{"units=1", false, 11}, {"units=1", true, 12}, {"units=2", false, 13}, {"units=2", true, 14}};
  for (const Case& k : cases) {
    rig.Open(k.board);
    if (k.error) {
      d.hw3d_LockFrameBuffer(nullptr);
      // A fill during the lock is refused and leaves the error text, which outlasts the unlock.
      d.hw3d_FillRect(0, 0, 10, 10, 0);
      d.hw3d_UnlockFrameBuffer();
    }
    std::vector<std::string> lines = stats_lines();
    EXPECT_EQ(lines.size(), k.lines) << k.board << " " << k.error;
    // The lines of unit 0 keep their place whatever the board or error; 512 is the heap's full
    // count of nodes.
    EXPECT_EQ(lines[5], "TMU 0:          0 used    512 free") << k.board;
    EXPECT_EQ(lines[6], "TMU 0:          0 k used  4096 k free") << k.board;
    if (k.error) {
      EXPECT_EQ(lines.back(), "ERR: Attempted rect blit during LFB Lock");
    }
  }
}

TEST_F(GlideFrameBuffer, TheMemoryMapIsPaintedIntoASixteenBitLockAlone) {
  rig.Open();
  std::vector<uint8_t> texels(2 * 64 * 64, 1);
  _HW3D_TEXTURE t{};
  t.texels = texels.data();
  t.log2_width = t.log2_height = 6;  // 8 KB: four cells
  ASSERT_EQ(d.hw3d_LoadTexture(&t, nullptr, 0, 0), 0);
  int32_t stride = 0;
  auto* pixels = static_cast<uint16_t*>(d.hw3d_LockFrameBuffer(&stride));
  ASSERT_NE(pixels, nullptr);
  // Called only for its painting, so it must come while the lock is held.
  stats_lines();
  // The stride is in bytes and the pixels are 2 bytes wide, so this is the start of row 2. Each
  // cell of the map is two pixels wide there, hence the pairs below.
  const uint16_t* row = pixels + 2 * stride / 2;
  const std::vector<uint16_t> first_cells(row, row + 20);
  EXPECT_EQ(first_cells,
            (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0x0300, 0x0300, 0x03E0, 0x03E0, 0x0300, 0x0300, 0x03E0, 0x03E0,
                                   0x0300, 0x0300, 0x03E0, 0x03E0, 0,      0,      0xF000, 0xF000, 0,      0}));
  const uint16_t* third_row = pixels + 4 * stride / 2;
  EXPECT_EQ(third_row[0], 0);
  d.hw3d_UnlockFrameBuffer();
  d.hw3d_SetOption(3, 1);
  auto* wide = static_cast<uint32_t*>(d.hw3d_LockFrameBuffer(&stride));
  ASSERT_NE(wide, nullptr);
  stats_lines();
  // The same spot held 0xFFFF in the 16-bit lock; zero here shows that the 32-bit one is left
  // unpainted.
  EXPECT_EQ(wide[2 * stride / 4], 0u);
  d.hw3d_UnlockFrameBuffer();
}

TEST_F(GlideFrameBuffer, ASpriteIsASquareOfItsSizeAboutItsPosition) {
  rig.Open();
  _HW3D_SPRITE sprites[2] = {};
  // In 1/128 pixel this is the point (320, 240), and size 2048 reaches 8 pixels each way, so the
  // square runs from 312 to 328 and from 232 to 248.
  sprites[0].screen_x = 320 * 128, sprites[0].screen_y = 240 * 128, sprites[0].size = 2048;
  sprites[0].depth = 0x1000, sprites[0].red = 10, sprites[0].alpha = 200;
  sprites[1] = sprites[0];
  sprites[1].flags = 1;
  EXPECT_EQ(d.hw3d_DrawSprites(sprites, 2, sizeof(_HW3D_SPRITE)), 0);
  std::string trace = rig.Take();
  std::vector<Corner> corners = corners_of(glide_Lines(trace, "guDrawTriangleWithClip"));
  // Two sprites of two triangles with three corners each; the first six belong to the first
  // sprite.
  ASSERT_EQ(corners.size(), 12u);
  const Corner square[6] = {{312, 232}, {328, 232}, {328, 248}, {312, 232}, {328, 248}, {312, 248}};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(corners[i].x, square[i].x) << i;
    EXPECT_FLOAT_EQ(corners[i].y, square[i].y) << i;
  }
  // Translucent, then additive for a record with flag bit 0.
  EXPECT_EQ(glide_Lines(trace, "grAlphaBlendFunction"),
            "grAlphaBlendFunction(1, 5, 0, 0)\ngrAlphaBlendFunction(1, 4, 4, 0)\n");
  // The disc is uploaded as 8 by 8 texels of one byte.
  EXPECT_NE(trace.find("format 2}) bytes 64\n"), std::string::npos) << trace;
}

TEST_F(GlideFrameBuffer, TheHeatHazeReadsTheMiddleAndDrawsItBackInBands) {
  rig.Open();
  d.hw3d_HeatBlit();
  std::string trace = rig.Take();
  EXPECT_EQ(glide_Lines(trace, "grLfbReadRegion"), "grLfbReadRegion(1, 192, 112, 256, 256, 512) = 1\n");
  std::string triangles = glide_Lines(trace, "guDrawTriangleWithClip");
  // 24 bands, each drawn in two passes of four triangles: 192 calls.
  EXPECT_EQ(std::count(triangles.begin(), triangles.end(), '\n'), 24 * 2 * 4);
  std::vector<Corner> corners = corners_of(triangles);
  ASSERT_FALSE(corners.empty());
  EXPECT_FLOAT_EQ(corners.front().y, 120);
  // The last band's lower edge: 130 + 23 * 10.
  EXPECT_FLOAT_EQ(corners.back().y, 360);
  // The grab goes up whole: 256 * 256 texels of 2 bytes.
  EXPECT_NE(trace.find("{lod 0 0 aspect 3 format 10}) bytes 131072\n"), std::string::npos) << trace;
  int32_t stride = 0;
  d.hw3d_LockFrameBuffer(&stride);
  rig.Take();
  d.hw3d_HeatBlit();
  // The refusal comes before the read, so not even grLfbReadRegion is traced.
  EXPECT_EQ(rig.Take(), "");
  d.hw3d_UnlockFrameBuffer();
  EXPECT_EQ(stats_lines().back(), "ERR: Attempted heat blit during LFB Lock");
}

TEST_F(GlideFrameBuffer, TheDumpIsWrittenInTheCurrentFolder) {
  rig.Open();
  namespace fs = std::filesystem;
  // The process id in the name keeps runs at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("zph-hw3ddump-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::path before = fs::current_path();
  // The dump goes to the current folder, so that is switched around the call and restored before
  // the checks. Those are EXPECTs, which let a failing test still reach the removal of the folder.
  fs::current_path(folder);
  EXPECT_EQ(hw3d_Control(2), 0);
  fs::current_path(before);
  std::ifstream in(folder / "hw3ddump.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Finding the text at position 0 makes this a prefix test; the heading and the first counters
  // follow each other with no line break.
  EXPECT_EQ(text.rfind("HW3D Statistics FileNum Polys:       0Num Palettes:", 0), 0u) << text;
  EXPECT_NE(text.find("TMU 1:           0 used    512 free"), std::string::npos) << text;
  fs::remove_all(folder);
}
