// The software terrain on the demo's first region: the airfield from 1,000 ft looking 30 degrees
// down, the coast and the hills from every side, into a 640 x 480 x 16 target filled with a
// marker colour first.
#include <algorithm>
#include <set>
#include <vector>

#include "flight/view/terrain_test_support.h"

namespace {

constexpr double kBlockFeet = 8192;
constexpr double kCellFeet = 2048;

class TerrainGoldenTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    UseRegion(0, &region_);
  }
  void Render() {
    std::fill(pixels_.begin(), pixels_.end(), kMarker);
    terrain_Render();
    ExpectFrameConsumed();
  }
  // The camera 1,000 ft above the ground at (x, z) feet, looking 30 degrees down.
  static void Over(double x, double z, double yaw) { Camera(x, GroundFeet(x, z) + 1000, z, yaw, -30); }
  // 16-bit colours that only the runway's asphalt and markings (palette indices 193 to 255)
  // give at any light level.
  std::set<uint16_t> RunwayColours() const {
    std::set<uint16_t> runway, others;
    const uint16_t* table = level_TerrainPalette->haze;
    for (int32_t row = 0; row < GFX_LIGHT_ROWS; ++row)
      for (int32_t i = 1; i < 256; ++i) (i >= 193 ? runway : others).insert(table[row * 256 + i]);
    for (uint16_t c : others) runway.erase(c);
    return runway;
  }
  // Marker pixels with another marker pixel among their eight neighbours.
  int32_t TouchingMarkers(int32_t y0, int32_t y1) const {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        if (pixels_[y * kWidth + x] != kMarker) continue;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t u = x + dx, v = y + dy;
            if ((dx || dy) && u >= 0 && u < kWidth && v >= y0 && v < y1 && pixels_[v * kWidth + u] == kMarker) ++n;
          }
      }
    return n;
  }
  TARTW_REGION region_;
};

}  // namespace

TEST_F(TerrainGoldenTest, TheAirfieldFrom1000FeetFillsTheGroundAndShowsTheRunwayUnderTheCamera) {
  // Over the runway's centre line near its southern threshold, looking north along it.
  const double x = (region_.airfield_column + 0.5) * kBlockFeet;
  const double z = region_.airfield_row * kBlockFeet + 1500;
  Over(x, z, 0);
  Render();
  EXPECT_EQ(MarkersIn(kHeight / 2, kHeight), 0);
  EXPECT_GT(terrain_Stats.faces_drawn, 0);
  // The bottom of the screen is some 700 ft ahead: the runway, 512 ft wide, fills its middle.
  const std::set<uint16_t> runway = RunwayColours();
  ASSERT_FALSE(runway.empty());
  int32_t on_runway = 0, total = 0;
  for (int32_t y = 400; y < kHeight; ++y)
    for (int32_t px = 300; px < 340; ++px, ++total) on_runway += runway.count(pixels_[y * kWidth + px]) != 0;
  EXPECT_GT(on_runway, total * 9 / 10);
  // Far off to the sides it is grass.
  int32_t edge = 0;
  for (int32_t y = 400; y < kHeight; ++y) edge += runway.count(pixels_[y * kWidth + 5]) != 0;
  EXPECT_EQ(edge, 0);
}

TEST_F(TerrainGoldenTest, TheSameFrameTwiceGivesTheSamePixels) {
  Over((region_.airfield_column + 0.3) * kBlockFeet, region_.airfield_row * kBlockFeet, 20);
  Render();
  const std::vector<uint16_t> first = pixels_;
  Render();
  EXPECT_EQ(pixels_, first);
}

TEST_F(TerrainGoldenTest, TheCoastAndTheHillsShowNoGapBetweenBlocksFromAnySide) {
  // A cell corner of the coast (land beside water), and the highest corner of the region.
  auto land = [&](int32_t c, int32_t r) {
    return (water_[(r & 511) * TERRAIN_WATER_ROW_BYTES + ((c & 511) >> 3)] >> (7 - (c & 7))) & 1;
  };
  int32_t coast = -1;
  for (int32_t i = 0; i < TERRAIN_HEIGHT_BYTES && coast < 0; ++i)
    if (land(i % 512, i / 512) && !land(i % 512 + 1, i / 512)) coast = i;
  ASSERT_GE(coast, 0);
  const int32_t peak = static_cast<int32_t>(std::max_element(heights_.begin(), heights_.end()) - heights_.begin());
  ASSERT_GT(heights_[peak], 50);
  for (int32_t corner : {coast, peak}) {
    const double x = (corner % 512) * kCellFeet + 300, z = (corner / 512) * kCellFeet + 300;
    for (int32_t yaw = 0; yaw < 360; yaw += 45) {
      SCOPED_TRACE(testing::Message() << (corner == coast ? "coast" : "hills") << " yaw " << yaw);
      Over(x, z, yaw);
      Render();
      // A gap between blocks would leave a line of marker pixels along the seam; a face near
      // the eye halved where its neighbour is not, a pinhole on their shared edge.
      EXPECT_EQ(MarkersIn(kHeight / 2, kHeight), 0);
      EXPECT_EQ(TouchingMarkers(kHeight / 2, kHeight), 0);
    }
  }
}
