// Tests of the hardware sky over the recording plug-in: bands, cloud strips and quads, vertex
// alphas, the polygon clippers and the hardware stars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/gfx_test_support.h"
#include "graphics/hw3d_test_support.h"
#include "graphics/pal.h"
#include "graphics/sky.h"
#include "graphics/sky_clip.h"
#include "graphics/viewcam.h"

namespace {

constexpr int32_t kFoot = 4096;
constexpr int32_t kDeck = 2000 << 16;

const uint8_t kColours[SKY_COLOUR_COUNT][3] = {
    {40, 80, 200}, {120, 160, 240}, {90, 110, 60},   {70, 90, 40},    {60, 80, 30}, {30, 50, 10}, {10, 20, 90},
    {60, 90, 200}, {200, 200, 210}, {250, 250, 250}, {150, 150, 160}, {90, 90, 90}, {0, 0, 20}};

uint32_t Half(uint32_t c) { return (c >> 1) & 0x7F7F7F7F; }

struct SkyHwTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(recorder.Bind());
    gfx_SetPixelFormat(0xF800, 0x07E0, 0x001F);
    for (int32_t i = 0; i < SKY_COLOUR_COUNT; ++i) sky_CurrentColours[i] = kColours[i];
    sky_CloudDeck = 2000;
    sky_InsideCloud = sky_AboveCloud = sky_NearCloud = 0;
    sky_CloudProximity = 0;
    sky_BuildColourRamps();
    draw_InitView(&draw_CurrentView, nullptr, 640, 480, 2);
    view_CameraPosition = {0, 5000 * kFoot, 0};
    view_CameraAngles = {0, 0, 0};
    view_RebuildCameraMatrix();
  }
  void TearDown() override { hw3d_Active = 0; }
  PluginRecorder recorder;
};

bool InsideClip(const TP_POLYGON& p, const _SCREEN_VIEW& v) {
  for (const auto& q : p.vertex)
    if (q.x < v.clip_x0 * 128 - 1 || q.x > v.clip_x1 * 128 + 1 || q.y < v.clip_y0 * 128 - 1 ||
        q.y > v.clip_y1 * 128 + 1)
      return false;
  return true;
}

TEST_F(SkyHwTest, LevelFlightBelowTheDeckGivesFourBandsAndClimbingStrips) {
  sky_DrawSkyHw();
  std::vector<TP_POLYGON> p = recorder.Polygons();
  ASSERT_GT(p.size(), 8u);
  const _SKY_BAND_COLOURS& c = sky_BandColours;
  // Each band two triangles: corners A+, A-, B+ then A-, B+, B-.
  const uint32_t colours[4][2] = {
      {c.cloud_start, c.cloud_start}, {c.r2_start, c.cloud_start}, {c.r3_start, c.r2_start}, {c.r3_end, c.r3_start}};
  int32_t edge_a[4], edge_b[4];
  for (int32_t band = 0; band < 4; ++band) {
    const TP_POLYGON& first = p[2 * band];
    const TP_POLYGON& second = p[2 * band + 1];
    EXPECT_EQ(first.textured, 0);
    EXPECT_EQ(first.colour, 0xFFFFFFu);
    EXPECT_EQ(first.flags, 0u);
    EXPECT_EQ(first.vertex[0].light, Half(colours[band][0])) << band;
    EXPECT_EQ(first.vertex[2].light, Half(colours[band][1])) << band;
    EXPECT_EQ(second.vertex[2].light, Half(colours[band][1])) << band;
    // Level: both corners of an edge on one row, 640 pixels either side of the centre.
    EXPECT_EQ(first.vertex[0].y, first.vertex[1].y);
    EXPECT_NEAR(first.vertex[0].x - first.vertex[1].x, 2 * 640 * 128, 4);
    edge_a[band] = first.vertex[0].y;
    edge_b[band] = first.vertex[2].y;
  }
  const int32_t horizon = draw_CurrentView.centre_y;
  // Band 1: 24 pixels of cloud colour just above the deck's far edge, which lies above the horizon.
  EXPECT_EQ(edge_a[0] - edge_b[0], 24 * 128);
  EXPECT_LT(edge_a[0], horizon);
  // Band 2 from just below the horizon up to that edge; bands 3 and 4 below the horizon.
  EXPECT_EQ(edge_b[1], edge_a[0]);
  EXPECT_GT(edge_a[1], horizon);
  EXPECT_LT(edge_a[1], horizon + 10 * 128);
  EXPECT_EQ(edge_b[2], edge_a[1]);
  EXPECT_EQ(edge_b[3], edge_a[2]);
  EXPECT_GT(edge_a[3], edge_a[2]);
  // The cloud strips: an untextured and a textured triangle each, inside the clip window, climbing
  // from the deck's far edge in 16-pixel steps.
  int32_t lowest = -1 << 30, highest = 1 << 30;
  size_t strips = 0;
  for (size_t i = 8; i < p.size(); i += 2) {
    ASSERT_LT(i + 1, p.size());
    const TP_POLYGON& plain = p[i];
    const TP_POLYGON& textured = p[i + 1];
    ASSERT_EQ(plain.textured, 0);
    ASSERT_EQ(textured.textured, 1);
    EXPECT_EQ(plain.flags, 0x30000000u);
    EXPECT_EQ(plain.last, -1);
    EXPECT_EQ(plain.colour, c.cloud_start);
    EXPECT_EQ(plain.vertex[0].light, 0x7F7F7Fu);
    EXPECT_EQ(textured.texture, &sky_HwCloudTexture);
    EXPECT_TRUE(InsideClip(textured, draw_CurrentView));
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(textured.vertex[k].x, plain.vertex[k].x);
      EXPECT_EQ(textured.vertex[k].light, sky_CloudVertexAlpha(textured.vertex[k].u, textured.vertex[k].v) | 0x7F7F7F);
      EXPECT_GT(textured.vertex[k].depth, 0);
      lowest = std::max(lowest, textured.vertex[k].y);
      highest = std::min(highest, textured.vertex[k].y);
    }
    ++strips;
  }
  EXPECT_NEAR(lowest, edge_a[0], 2);
  EXPECT_EQ(highest, draw_CurrentView.clip_y0 * 128);
  // Every strip whose rows lie in the view, two triangles each.
  int32_t in_view = (edge_a[0] + 16 * 128 - 1) / (16 * 128);
  EXPECT_EQ(strips, size_t(2 * in_view));
}

TEST_F(SkyHwTest, LookingUpSixtyDegreesDrawsOneQuad) {
  view_CameraAngles = {0, 0x2000000 / 6, 0};
  view_RebuildCameraMatrix();
  sky_DrawSkyHw();
  std::vector<TP_POLYGON> p = recorder.Polygons();
  ASSERT_EQ(p.size(), 8u + 4u);
  int32_t xs[2] = {1 << 30, -1 << 30}, ys[2] = {1 << 30, -1 << 30};
  for (size_t i = 8; i < p.size(); ++i) {
    EXPECT_EQ(p[i].textured, int32_t(i % 2));
    for (const auto& v : p[i].vertex) {
      xs[0] = std::min(xs[0], v.x), xs[1] = std::max(xs[1], v.x);
      ys[0] = std::min(ys[0], v.y), ys[1] = std::max(ys[1], v.y);
    }
  }
  EXPECT_EQ(xs[0], 0);
  EXPECT_EQ(xs[1], 640 * 128);
  EXPECT_EQ(ys[0], 0);
  EXPECT_EQ(ys[1], 480 * 128);
}

TEST_F(SkyHwTest, AboveTheDeckThreeBandsOfTheUpperSky) {
  view_CameraPosition.y = kDeck + 10000 * kFoot;
  sky_DrawSkyHw();
  std::vector<TP_POLYGON> p = recorder.Polygons();
  ASSERT_GE(p.size(), 6u);
  const _SKY_BAND_COLOURS& c = sky_BandColours;
  EXPECT_EQ(p[0].vertex[0].light, Half(c.r4_end));
  EXPECT_EQ(p[2].vertex[0].light, Half(c.r4_start));
  EXPECT_EQ(p[2].vertex[2].light, Half(c.r4_end));
  EXPECT_EQ(p[4].vertex[0].light, Half(c.r4_start));
  // Then the deck below the horizon, not a fourth band.
  for (size_t i = 6; i < p.size(); ++i) EXPECT_EQ(p[i].textured, int32_t(i % 2)) << i;
  ASSERT_GT(p.size(), 6u);
  for (size_t i = 7; i < p.size(); i += 2)
    for (const auto& v : p[i].vertex) EXPECT_GE(v.y, draw_CurrentView.centre_y - 128);
}

TEST_F(SkyHwTest, AQuadLeftOfTheClipWindowIsDropped) {
  draw_SetViewClip(&draw_CurrentView, 100, 50, 540, 430);
  _CLIP_VERTEX quad[CLIP_BUFFER] = {{{10 * 128, 60 * 128, 0, 0, 0, 0}},
                                    {{90 * 128, 60 * 128, 0, 0, 0, 0}},
                                    {{90 * 128, 400 * 128, 0, 0, 0, 0}},
                                    {{10 * 128, 400 * 128, 0, 0, 0, 0}}};
  sky_DrawCloudPolygonHw(quad, 4);
  EXPECT_TRUE(recorder.Polygons().empty());
}

TEST(SkyAlpha, FadesWithDistanceOnTheDeck) {
  struct Case {
    int32_t u, v;
    uint32_t alpha;
  } cases[] = {{100000, 0, 0xDF}, {0, 100000, 0xDF}, {66000, 0, 0xFF},  {0, 0, 0xFF},
               {327680, 0, 0},    {400000, 0, 0},    {-100000, 0, 0xDF}};
  for (const Case& c : cases) EXPECT_EQ(sky_CloudVertexAlpha(c.u, c.v), c.alpha << 24) << c.u << "," << c.v;
}

_CLIP_VERTEX V(float x, float y, float extra = 0) { return {{x, y, extra, 2 * extra, 3 * extra, 4 * extra}}; }

TEST(SkyClip, EdgesAndPolygons) {
  _CLIP_VERTEX out;
  _CLIP_VERTEX a = V(0, 0, 0), b = V(10, 0, 10);
  EXPECT_EQ(clip_EdgeMinX(&a, &b, &out, -1), 0);
  EXPECT_EQ(clip_EdgeMinX(&a, &b, &out, 20), -1);
  EXPECT_EQ(clip_EdgeMinX(&a, &b, &out, 4), 1);  // entering the kept side
  EXPECT_FLOAT_EQ(out.f[0], 4);
  EXPECT_FLOAT_EQ(out.f[2], 4);
  EXPECT_FLOAT_EQ(out.f[5], 16);                 // the sixth field interpolated too
  EXPECT_EQ(clip_EdgeMaxX(&a, &b, &out, 4), 2);  // leaving
  _CLIP_VERTEX c = V(0, 0), d = V(0, 10);
  EXPECT_EQ(clip_EdgeMinY(&c, &d, &out, 5), 1);
  EXPECT_FLOAT_EQ(out.f[1], 5);
  EXPECT_EQ(clip_EdgeMaxY(&c, &d, &out, 5), 2);

  // A square half across x = 5: two cuts and the two kept corners.
  _CLIP_VERTEX square[4] = {V(0, 0, 0), V(10, 0, 10), V(10, 10, 10), V(0, 10, 0)}, cut[8];
  int32_t n = clip_PolyMinX(4, square, cut, 5);
  ASSERT_EQ(n, 4);
  for (int32_t i = 0; i < n; ++i) EXPECT_GE(cut[i].f[0], 5);
  EXPECT_FLOAT_EQ(cut[0].f[0], 5);
  EXPECT_FLOAT_EQ(cut[0].f[2], 5);
  // Vertices exactly on a bound stay, unchanged.
  n = clip_PolyMaxX(4, square, cut, 10);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::memcmp(cut, square, sizeof square), 0);
  EXPECT_EQ(clip_PolyMinY(4, square, cut, 0), 4);
  EXPECT_EQ(clip_PolyMaxY(4, square, cut, 10), 4);
  // Wholly outside: nothing; a triangle with one corner cut off becomes four corners.
  EXPECT_EQ(clip_PolyMinX(4, square, cut, 11), 0);
  _CLIP_VERTEX tri[3] = {V(0, 0), V(10, 0), V(0, 10)};
  EXPECT_EQ(clip_PolyMaxX(3, tri, cut, 5), 4);
  EXPECT_EQ(clip_PolyMaxX(0, tri, cut, 5), 0);
}

TEST_F(SkyHwTest, StarsAreTexturedSquaresOfTheirLevel) {
  test_FreshMemory();
  sky_InitStarfield();
  ASSERT_NE(sky_Stars, nullptr);
  EXPECT_EQ(sky_StarTexture.log2_width, 4);
  EXPECT_EQ(sky_StarTexture.flags, 0x80u);
  for (int32_t i = 0; i < SKY_STAR_COUNT; ++i) sky_Stars[i].level = i & 7;
  view_CameraAngles = {0, 0x7F0000, 0};
  view_RebuildCameraMatrix();
  recorder.Clear();
  sky_DrawStars();
  std::vector<TP_POLYGON> p = recorder.Polygons();
  ASSERT_GT(p.size(), 0u);
  ASSERT_EQ(p.size() % 2, 0u);
  bool seen7 = false;
  for (size_t i = 0; i < p.size(); i += 2) {
    EXPECT_EQ(p[i].texture, &sky_StarTexture);
    EXPECT_EQ(p[i].vertex[0].depth, 0xDAC0000);
    EXPECT_EQ(p[i].vertex[0].light, 0xFFFFFFu);
    int32_t side = p[i].vertex[2].x - p[i].vertex[0].x;
    EXPECT_EQ(side, p[i].vertex[2].y - p[i].vertex[0].y);
    EXPECT_EQ(side % 64, 0);
    if (side == 4 * 128) seen7 = true;  // level 7: half side 8 x 32, a 4-pixel square
    EXPECT_LE(side, 4 * 128);
    // The second triangle shares the first and third corners.
    EXPECT_EQ(p[i + 1].vertex[0].x, p[i].vertex[0].x);
    EXPECT_EQ(p[i + 1].vertex[1].x, p[i].vertex[2].x);
  }
  EXPECT_TRUE(seen7);
}

}  // namespace
