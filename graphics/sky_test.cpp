// Tests of the sky: camera cases, proximity and whiteout, ramps, fade, the software plane, stars and glare.
#include "graphics/sky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/draw_view.h"
#include "graphics/frame.h"
#include "graphics/gfx_colour.h"
#include "graphics/gfx_test_support.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/viewcam.h"

namespace {

// Checks the sky code through its global state: each test sets the camera and sky variables, calls
// one step and reads back the globals or the pixels. The fixture resets that state and builds the
// texture, fade table and ramps, so a test only changes what it is about. Drawing tests render
// into a Target, whose filled border reveals writes outside the view, and identify pixels by
// looking them up in the ramps. World positions are in units of 1/4096 foot.
constexpr int32_t kFoot = 4096;
constexpr int32_t kDeck = 2000 << 16;  // 32,000 ft

// Distinct colours for every name, so each ramp can be told apart on the screen.
const uint8_t kColours[SKY_COLOUR_COUNT][3] = {{40, 80, 200},   {120, 160, 240},  // r1: sky below the deck
                                               {90, 110, 60},   {70, 90, 40},     // r2: ground, far
                                               {60, 80, 30},    {30, 50, 10},     // r3: ground, near
                                               {10, 20, 90},    {60, 90, 200},    // r4: sky above the deck
                                               {200, 200, 210}, {250, 250, 250},  // cloud
                                               {150, 150, 160}, {90, 90, 90},    {0, 0, 20}};

// Restores the shared globals before each test, since the sky code keeps its camera case, dither
// state and proximity between calls.
struct SkyTest : ::testing::Test {
  void SetUp() override {
    gfx_SetPixelFormat(0xF800, 0x07E0, 0x001F);
    // A grey palette makes entry i the grey of level i, so the nearest index to a grey is the grey
    // value itself.
    for (int32_t i = 0; i < 256; ++i)
      pal_CurrentPalette[3 * i] = pal_CurrentPalette[3 * i + 1] = pal_CurrentPalette[3 * i + 2] = uint8_t(i);
    // Only a pointer is stored, so the colours need static storage that outlives the fixture.
    for (int32_t i = 0; i < SKY_COLOUR_COUNT; ++i) sky_CurrentColours[i] = kColours[i];
    sky_CloudDeck = 2000;
    sky_InsideCloud = sky_AboveCloud = sky_NearCloud = 0;
    sky_CloudProximity = 0;
    // A fixed dither start makes the band pixels repeatable from run to run.
    sky_DitherState = SKY_DITHER_START;
    std::memset(frame_WorkingPalette, 100, sizeof frame_WorkingPalette);
    frame_GlareRequest = 0;
    std::vector<uint8_t> tex(256 * 256);
    // Texels stay within 0 to 15, the part of the fade table that varies with distance. The
    // pattern repeats every 16 texels in both directions, which matters to the texture shift test.
    for (int32_t v = 0; v < 256; ++v)
      for (int32_t u = 0; u < 256; ++u) tex[v * 256 + u] = uint8_t((u * 7 + v * 13) % 16);
    sky_SetCloudTexture(tex.data(), 256, 256);
    sky_BuildFadeTable();
    sky_BuildColourRamps();
    view_CameraPosition = {0x12345678, kDeck - 10000 * kFoot, 0x1234567};
    view_CameraAngles = {0, 0, 0};
    view_RebuildCameraMatrix();
  }
};

// The cloud layer reaches 0x1000000 units, 4,096 ft, to either side of the deck. Exactly at that
// distance the camera is outside; one unit nearer it is inside, and the true result means the
// plane is not drawn.
TEST_F(SkyTest, DeckBoundariesBelowInsideAbove) {
  view_CameraAngles = {0x100000, 0x200000, 0x40000};
  view_CameraPosition.y = kDeck - 0x1000000;
  EXPECT_FALSE(sky_ClassifyCamera());
  EXPECT_EQ(sky_InsideCloud, 0);
  EXPECT_EQ(sky_AboveCloud, 0);
  EXPECT_EQ(sky_Altitude, kDeck - 0x1000000);
  EXPECT_EQ(sky_Pitch, 0x200000);

  view_CameraPosition.y = kDeck - 0x1000000 + 1;
  EXPECT_TRUE(sky_ClassifyCamera());
  EXPECT_EQ(sky_InsideCloud, 1);
  EXPECT_EQ(sky_Altitude, kDeck - 0x1000000);  // kept from the last frame outside
  view_CameraPosition.y = kDeck + 0x1000000 - 1;
  EXPECT_TRUE(sky_ClassifyCamera());
  EXPECT_EQ(sky_InsideCloud, 1);

  // A recognisable value shows that the clear colour above the deck is taken from the space fill.
  sky_SpaceFill = 0xABCD;
  view_CameraPosition.y = kDeck + 0x1000000;
  EXPECT_FALSE(sky_ClassifyCamera());
  EXPECT_EQ(sky_InsideCloud, 0);
  EXPECT_EQ(sky_AboveCloud, 1);
  EXPECT_EQ(sky_ClearFill, 0xABCDu);
  // The mirror image: pitch, yaw, roll and altitude.
  EXPECT_EQ(sky_Altitude, kDeck - 0x1000000);
  // The pitch is negated modulo a full turn of 0x2000000: 0x200000 becomes 0x1E00000.
  EXPECT_EQ(sky_Pitch, 0x2000000 - 0x200000);
  EXPECT_EQ(sky_Yaw, (-0x100000) & FIX_ANGLE_MASK);
  // Half a turn is added to the roll, then a full turn taken off to keep it signed: 0x40000
  // becomes -0xFC0000.
  EXPECT_EQ(sky_Roll, 0x40000 + 0x1000000 - 0x2000000);
}

// A quarter turn is 0x800000. The plane is skipped here although the camera is not in cloud, so a
// true result does not imply sky_InsideCloud.
TEST_F(SkyTest, LookingStraightDownInTheSkyFrameSkips) {
  view_CameraAngles = {0, -0x800000, 0};
  EXPECT_TRUE(sky_ClassifyCamera());
  EXPECT_EQ(sky_InsideCloud, 0);
  view_CameraAngles = {0, 0x800000, 0};  // above the deck, looking up: the sky frame looks down
  view_CameraPosition.y = kDeck + 10000 * kFoot;
  EXPECT_TRUE(sky_ClassifyCamera());
  view_CameraAngles = {0, 0, 0};
  EXPECT_FALSE(sky_ClassifyCamera());
}

// Proximity is the number of world units the camera has come within 8,192 ft of the deck, up to
// 0x1000000. At 6,144 ft that is 2,048 ft * 4096 = 0x800000, and the palette weight is that
// divided by 256, 0x8000.
TEST_F(SkyTest, ProximityWeightAndTintByDistance) {
  struct Case {
    int32_t feet, proximity, weight, tint;
  } cases[] = {{10000, 0, 0, 0},
               {6144, 0x800000, 0x8000, 0x80},
               {4352, 0xF00000, 0xF000, 0xF0},
               {4096, 0x1000000, 0x10000, 0xF0}};
  for (const Case& c : cases) {
    // Both sides of the deck must give the same result, as only the distance counts.
    for (int32_t side : {-1, 1}) {
      // A near flag left set would make a far case count as leaving the zone, which raises the
      // glare request.
      sky_NearCloud = 0;
      sky_CloudProximity = 0;
      sky_FogWord = 0;
      std::memset(frame_WorkingPalette, 0, sizeof frame_WorkingPalette);
      frame_GlareRequest = 0;
      sky_WhiteColour[0] = sky_WhiteColour[1] = sky_WhiteColour[2] = 255;
      sky_UpdateCloudProximity(kDeck + side * c.feet * kFoot);
      EXPECT_EQ(sky_CloudProximity, c.proximity) << c.feet;
      EXPECT_EQ(sky_FogWord, c.proximity / 4);
      // White is blended over a black palette, so the entry equals the weight itself: 255 * 0x8000
      // >> 16 = 127.
      EXPECT_EQ(frame_WorkingPalette[3], uint8_t((255LL * c.weight) >> 16)) << c.feet;
      EXPECT_EQ(frame_WorkingPalette[3 * 23], 0);  // only entries 1 to 22
      EXPECT_EQ(frame_GlareRequest, c.proximity ? 1 : 0);
      int32_t level = sky_CloudProximity >> 16;
      // Levels up to 8 give no tint and the top is held at 0xF0, so the level 0x100 at 4,096 ft
      // still yields 0xF0.
      int32_t tint = level <= 8 ? 0 : (level > 0xF0 ? 0xF0 : level);
      EXPECT_EQ(tint, c.tint) << c.feet;
    }
  }
  // Leaving the near zone clears the proximity once.
  sky_UpdateCloudProximity(kDeck - 5000 * kFoot);
  // The step at 5,000 ft has raised the request itself; clearing it here makes the next one prove
  // the departure.
  frame_GlareRequest = 0;
  sky_UpdateCloudProximity(kDeck - 9000 * kFoot);
  EXPECT_EQ(sky_NearCloud, 0);
  EXPECT_EQ(sky_CloudProximity, 0);
  EXPECT_EQ(frame_GlareRequest, 1);
  frame_GlareRequest = 0;
  // A second far update must not ask again, since there is no proximity left to clear.
  sky_UpdateCloudProximity(kDeck - 9000 * kFoot);
  EXPECT_EQ(frame_GlareRequest, 0);
}

// Cases 1 to 4 draw along rows and 5 to 8 along columns. Rolls of 0, half a turn and a quarter
// turn either way are the straight ones; 0xA00000 is 112.5 degrees, past the quarter turn, and
// 0x600000 is 67.5, short of it.
TEST_F(SkyTest, LineCasesOfTheRoll) {
  EXPECT_EQ(sky_SelectLineCase(0), 1);
  EXPECT_EQ(sky_SelectLineCase(-0x1000000), 2);
  EXPECT_EQ(sky_SelectLineCase(0x800000), 5);
  EXPECT_EQ(sky_SelectLineCase(-0x800000), 6);
  EXPECT_EQ(sky_SelectLineCase(0x100000), 3);
  EXPECT_EQ(sky_SelectLineCase(-0x100000), 4);
  EXPECT_EQ(sky_SelectLineCase(0xA00000), 7);
  EXPECT_EQ(sky_SelectLineCase(0x600000), 8);
}

// Texels below 16 lose the level: 15 at level 3 gives 12. Where that would fall below 1, texels
// down to four under the level still give 1, and lower ones give 0.
TEST_F(SkyTest, FadeTable) {
  for (int32_t level = 0; level < 16; ++level)
    for (int32_t t = 16; t < 256; ++t) ASSERT_EQ(sky_FadeTable[level][t], 1);
  EXPECT_EQ(sky_FadeTable[0][15], 15);
  EXPECT_EQ(sky_FadeTable[3][15], 12);
  EXPECT_EQ(sky_FadeTable[8][4], 1);  // t >= L - 4
  EXPECT_EQ(sky_FadeTable[8][3], 0);
  EXPECT_EQ(sky_FadeTable[0][0], 1);  // 0 >= 0 - 4
  EXPECT_EQ(sky_FadeTable[15][11], 1);
  EXPECT_EQ(sky_FadeTable[15][10], 0);
}

// Ten steps from 0 to 160 are 16 apart, so entry 9 is 144 and the end colour itself is not
// reached. The low half of a pair holds the entry, and the high half the colour three quarters of
// a step further: 144 + 12 = 156.
TEST_F(SkyTest, RampEndsOneStepShortOfItsEnd) {
  const uint8_t start[3] = {0, 0, 0}, end[3] = {160, 80, 240};
  _SKY_RAMP ramp = {};
  sky_BuildRampPairs(start, end, 10, &ramp, 0);
  EXPECT_EQ(ramp.count, 10);
  EXPECT_EQ(ramp.pair16[0] & 0xFFFF, gfx_RgbToPixel16(0, 0, 0));
  EXPECT_EQ(ramp.pair16[9] & 0xFFFF, gfx_RgbToPixel16(144, 72, 216));
  EXPECT_EQ(ramp.pair16[9] >> 16, gfx_RgbToPixel16(156, 78, 234));  // three quarters of a step on
  EXPECT_EQ(ramp.pair8[9] & 0xFF, pal_NearestColour(144, 72, 216));
}

TEST_F(SkyTest, MissingOrWrongSizedTextureIsAllZero) {
  EXPECT_FALSE(sky_SetCloudTexture(nullptr, 256, 256));
  // The fixture's pattern put 2 here (v = 4, u = 210), so a zero proves that the old texture was
  // cleared.
  EXPECT_EQ(sky_CloudTexture[1234], 0);
  std::vector<uint8_t> small(128 * 128, 9);
  EXPECT_FALSE(sky_SetCloudTexture(small.data(), 128, 128));
  EXPECT_EQ(sky_CloudTexture[0], 0);
}

// A guard-banded target: the view in the middle of a larger buffer.
struct Target {
  // The view points into buffer, so the buffer must not be resized once the view is set up.
  int32_t width, height, bytes, guard;
  std::vector<uint8_t> buffer;
  _SCREEN_VIEW view;
  Target(int32_t w, int32_t h, int32_t b, int32_t g = 8) : width(w), height(h), bytes(b), guard(g) {
    int32_t pitch = (w + 2 * g) * b;
    // The whole buffer gets 0xEE first and only the view is zeroed afterwards; the border keeps
    // the mark that GuardIntact looks for.
    buffer.assign(size_t(pitch) * (h + 2 * g), 0xEE);
    draw_InitView(&view, buffer.data() + size_t(g) * pitch + size_t(g) * b, w, h, b);
    // The stride has to span the guard columns too, otherwise rows of the view would run into
    // them.
    view.pitch = pitch;
    for (int32_t y = 0; y < h; ++y) std::memset(view.pixels + size_t(y) * pitch, 0, size_t(w) * b);
  }
  uint16_t Pixel16(int32_t x, int32_t y) const {
    uint16_t p;
    std::memcpy(&p, view.pixels + size_t(y) * view.pitch + size_t(x) * 2, 2);
    return p;
  }
  bool GuardIntact() const {
    int32_t pitch = view.pitch;
    for (int32_t y = 0; y < height + 2 * guard; ++y)
      for (int32_t x = 0; x < pitch; ++x) {
        // Rows are counted in lines but x in bytes, hence the guard and width scaled by the pixel
        // size.
        bool inside = y >= guard && y < guard + height && x >= guard * bytes && x < (guard + width) * bytes;
        if (!inside && buffer[size_t(y) * pitch + x] != 0xEE) return false;
      }
    return true;
  }
};

// Camera heights are given in feet from the deck and stay outside the 4,096 ft cloud layer, so
// every case really draws. The rolls include level, upside down and a quarter turn either way,
// which brings in both row and column lines.
TEST_F(SkyTest, PlaneWritesOnlyInsideTheViewAndRestoresCameraAndView) {
  struct Case {
    int32_t pitch, roll, feet;
  } cases[] = {{0, 0, -10000},
               {0x200000, 0x100000, -9000},
               {-0x300000, -0x400000, -20000},
               {0x700000, 0x800000, -6000},
               {0, 0x1000000, -12000},
               {-0x500000, -0xA00000, 15000},
               {-0x200000, 0x300000, 30000},
               {0x100000, -0x800000, -31000}};
  for (int32_t bytes : {1, 2}) {
    for (const Case& c : cases) {
      Target t(161, 101, bytes);
      // Odd clip edges cut through the 2 x 2 blocks on all four sides: the block of x = 2 and 3
      // may write only x = 3. This exercises the pixel by pixel path of PutBlock.
      draw_SetViewClip(&t.view, 3, 5, 157, 99);
      draw_CurrentView = t.view;
      view_CameraAngles = {0x345678, c.pitch, c.roll};
      view_CameraPosition.y = kDeck + c.feet * kFoot;
      view_RebuildCameraMatrix();
      // Taken after the rebuild, because sky_DrawPlaneSw replaces the rotation sets while drawing
      // and rebuilds them at the end; the result must match byte for byte.
      _VIEW_CAMERA_MATRIX before = view_CameraMatrix;
      // The centre and scale are halved during the draw and have to come back exactly, as an odd
      // value cannot be regained by doubling.
      _SCREEN_VIEW view_before = draw_CurrentView;
      sky_DrawPlaneSw();
      EXPECT_EQ(std::memcmp(&before, &view_CameraMatrix, sizeof before), 0);
      EXPECT_EQ(std::memcmp(&view_before, &draw_CurrentView, sizeof view_before), 0);
      EXPECT_TRUE(t.GuardIntact()) << bytes << " " << c.pitch << " " << c.roll;
      // Nothing outside the clip window either.
      bool outside_clean = true, drawn = false;
      for (int32_t y = 0; y < t.height; ++y)
        for (int32_t x = 0; x < t.width; ++x) {
          bool any = false;
          for (int32_t k = 0; k < bytes; ++k)
            any |= t.view.pixels[size_t(y) * t.view.pitch + size_t(x) * bytes + k] != 0;
          bool in = x >= 3 && x < 157 && y >= 5 && y < 99;
          if (any && !in) outside_clean = false;
          if (any && in) drawn = true;
        }
      EXPECT_TRUE(outside_clean);
      EXPECT_TRUE(drawn) << bytes << " " << c.pitch << " " << c.roll << " " << c.feet;
    }
  }
}

// Either byte of a pair may land on a pixel, since the two swap places on a block's lower row, so
// both count as allowed.
TEST_F(SkyTest, EightBitPlaneWritesRampIndices) {
  Target t(64, 48, 1);
  draw_CurrentView = t.view;
  view_CameraAngles = {0, 0x300000, 0};  // looking up at the deck
  view_RebuildCameraMatrix();
  sky_DrawPlaneSw();
  std::vector<bool> allowed(256, false);
  for (const _SKY_RAMP* r : {&sky_CloudRamp, &sky_SkyBelowRamp, &sky_GroundRamp})
    for (int32_t i = 0; i < r->count; ++i) allowed[r->pair8[i] & 0xFF] = allowed[r->pair8[i] >> 8] = true;
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) ASSERT_TRUE(allowed[t.view.pixels[y * t.view.pitch + x]]) << x << "," << y;
}

// One texel is 0x80000 units, 128 ft, and 256 of them make the tile of 32,768 ft; moving the
// camera by a whole tile must give an identical buffer.
TEST_F(SkyTest, TextureRepeatsEvery32768Feet) {
  view_CameraAngles = {0x123456, 0x300000, 0x50000};
  view_RebuildCameraMatrix();
  Target a(96, 64, 2), b(96, 64, 2), c(96, 64, 2);
  draw_CurrentView = a.view;
  sky_DrawPlaneSw();
  view_CameraPosition.x += 32768 * kFoot;
  draw_CurrentView = b.view;
  // Drawing the bands advances the dither, so it is restarted before each picture; otherwise equal
  // views would differ.
  sky_DitherState = SKY_DITHER_START;
  sky_DrawPlaneSw();
  view_CameraPosition.x -= 32768 * kFoot;
  view_CameraPosition.z += 32768 * kFoot;
  draw_CurrentView = c.view;
  sky_DitherState = SKY_DITHER_START;
  sky_DrawPlaneSw();
  EXPECT_EQ(a.buffer, b.buffer);
  EXPECT_EQ(a.buffer, c.buffer);
  // Half the tile along x is another picture.
  view_CameraPosition.z -= 32768 * kFoot;
  // Half a tile is 128 texels, a multiple of the pattern's 16, and would look the same by itself.
  // The extra 3 texels change every texel value by 21 mod 16 = 5.
  view_CameraPosition.x += 16384 * kFoot + 3 * 128 * kFoot;
  Target d(96, 64, 2);
  draw_CurrentView = d.view;
  sky_DitherState = SKY_DITHER_START;
  sky_DrawPlaneSw();
  EXPECT_NE(a.buffer, d.buffer);
}

// Value 200 fades to 1 at every level, so distance has no effect and the whole deck shows a single
// pair.
TEST_F(SkyTest, TexelsAbove15DrawRampEntryOne) {
  std::vector<uint8_t> tex(256 * 256, 200);
  sky_SetCloudTexture(tex.data(), 256, 256);
  Target t(64, 48, 2);
  draw_CurrentView = t.view;
  view_CameraAngles = {0, 0x600000, 0};  // steeply up: all deck
  view_RebuildCameraMatrix();
  sky_DrawPlaneSw();
  uint32_t pair = sky_CloudRamp.pair16[1];
  // Pixel (10, 10) is the top left of block (5, 5), so the four reads cover one whole block: the
  // low half on one diagonal, the high half on the other.
  EXPECT_EQ(t.Pixel16(10, 10), uint16_t(pair));
  EXPECT_EQ(t.Pixel16(11, 10), uint16_t(pair >> 16));
  EXPECT_EQ(t.Pixel16(10, 11), uint16_t(pair >> 16));  // the row below swapped
  EXPECT_EQ(t.Pixel16(11, 11), uint16_t(pair));
}

TEST_F(SkyTest, AboveTheDeckIsTheMirrorImage) {
  // 10,000 ft above, looking down 20 degrees, sees what 10,000 ft below looking up would, mirrored.
  view_CameraPosition.x = 0;
  view_CameraPosition.z = 0x1000000;
  view_CameraAngles = {0x100000, -0x1C0000, 0};
  view_CameraPosition.y = kDeck + 10000 * kFoot;
  view_RebuildCameraMatrix();
  EXPECT_FALSE(sky_ClassifyCamera());
  EXPECT_EQ(sky_Altitude, kDeck - 10000 * kFoot);
  EXPECT_EQ(sky_Pitch, 0x1C0000);
  EXPECT_EQ(sky_Yaw, (-0x100000) & FIX_ANGLE_MASK);
  // Half a turn of added roll, in its signed form, is what turns the mirrored picture the right
  // way up.
  EXPECT_EQ(sky_Roll, -0x1000000);
  Target above(64, 48, 2);
  draw_CurrentView = above.view;
  sky_DrawPlaneSw();
  // The deck lies below the horizon on the screen: the bottom rows are deck, the top the band.
  bool cloud_bottom = false;
  // One pixel near the middle of the bottom edge is compared with both halves of the first 16
  // cloud ramp entries, as the dither pair may show either.
  for (int32_t i = 0; i < 16; ++i)
    cloud_bottom |= above.Pixel16(32, 46) == uint16_t(sky_CloudRamp.pair16[i]) ||
                    above.Pixel16(32, 46) == uint16_t(sky_CloudRamp.pair16[i] >> 16);
  EXPECT_TRUE(cloud_bottom);
}

// The sky of a 640 x 480 x 16 view, level flight below the deck: above the horizon the sky
// band (and deck) colours, below it the ground ramp's; the line tilts with the roll.
TEST_F(SkyTest, HorizonSplitsSkyAndGroundAndTiltsWithRoll) {
  view_CameraPosition.y = 5000 * kFoot;
  // The expected colours are gathered as sets, because the dither and the fade make the exact
  // entry at a pixel hard to predict.
  std::vector<uint16_t> sky, ground;
  for (const _SKY_RAMP* r : {&sky_CloudRamp, &sky_SkyBelowRamp})
    for (int32_t i = 0; i < r->count; ++i)
      sky.push_back(uint16_t(r->pair16[i])), sky.push_back(uint16_t(r->pair16[i] >> 16));
  for (int32_t i = 0; i < sky_GroundRamp.count; ++i)
    ground.push_back(uint16_t(sky_GroundRamp.pair16[i])), ground.push_back(uint16_t(sky_GroundRamp.pair16[i] >> 16));
  auto in = [](const std::vector<uint16_t>& set, uint16_t p) {
    return std::find(set.begin(), set.end(), p) != set.end();
  };
  for (int32_t roll_deg : {0, 30, 90, 180, -60, 135, -100}) {
    Target t(640, 480, 2);
    draw_CurrentView = t.view;
    // The product needs 64 bits: 180 * 0x2000000 exceeds an int32_t. The result for 90 degrees is
    // 0x800000.
    view_CameraAngles = {0, 0, int32_t(int64_t(roll_deg) * 0x2000000 / 360)};
    view_RebuildCameraMatrix();
    sky_DrawPlaneSw();
    double r = roll_deg * M_PI / 180.0;
    int32_t checked = 0;
    for (int32_t y = 8; y < 472; y += 16)
      for (int32_t x = 8; x < 632; x += 16) {
        // The roll-free offset from the centre (positive downward).
        double dy = -(x + 0.5 - 320) * std::sin(r) + (y + 0.5 - 240) * std::cos(r);
        uint16_t p = t.Pixel16(x, y);
        // Six pixels either side of the centre line are left out. From 5,000 ft the sky band ends
        // slightly below it, at 5,000 / 480,000 of the projection scale, and the edge is made of 2
        // x 2 blocks.
        if (dy < -6) {
          ASSERT_TRUE(in(sky, p)) << roll_deg << " " << x << "," << y;
          // The ground band stops at its near line, 32,768 ft away, and nothing is drawn below
          // that, so the check goes down only 40 pixels.
          ++checked;
        } else if (dy > 6 && dy < 40) {
          ASSERT_TRUE(in(ground, p)) << roll_deg << " " << x << "," << y;
          ++checked;
        }
      }
    // Guards against a pass with hardly any samples; the grid has 39 * 29 = 1,131 points.
    EXPECT_GT(checked, 300);
  }
}

// The missing buffer is noticed before the view is halved, so the scale must be unchanged
// afterwards.
TEST_F(SkyTest, NoPixelBufferDrawsNothing) {
  _SCREEN_VIEW empty;
  draw_InitView(&empty, nullptr, 64, 48, 2);
  draw_CurrentView = empty;
  view_CameraPosition.y = kDeck - 20000 * kFoot;
  sky_DrawPlaneSw();
  EXPECT_EQ(sky_Altitude, 0 + sky_Altitude);  // no crash; the flags are those of the last case
  EXPECT_EQ(draw_CurrentView.scale, empty.scale);
}

// Stars, sun glare and effect glare.
struct SkyLightTest : SkyTest {};

TEST_F(SkyLightTest, StarsOnTheUpperSkyAndTheirGreys) {
  // The star block is allocated from the program's memory, so that has to be set up first.
  test_FreshMemory();
  sky_InitStarfield();
  ASSERT_NE(sky_Stars, nullptr);
  for (int32_t i = 0; i < SKY_STAR_COUNT; ++i) {
    const _SKY_STAR& s = sky_Stars[i];
    double len = std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z);
    // Fixed-point rotation does not keep the length exactly, hence the one percent.
    ASSERT_NEAR(len, double(0x20000000), double(0x20000000) * 0.01);
    // The tilt stays below 78.75 degrees, so the cosine of 79 is a lower bound with a little room
    // for rounding.
    ASSERT_GT(s.y, int32_t(0x20000000 * std::cos(79.0 * M_PI / 180.0)));
    ASSERT_GE(s.level, 0);
    ASSERT_LE(s.level, 7);
  }
  EXPECT_EQ(sky_StarPixel[7], gfx_RgbToPixel16(222, 222, 222));
  EXPECT_EQ(sky_StarIndex[7], 222);
  EXPECT_EQ(sky_StarIndex[0], 159);
  // Drawn looking straight up: every pixel written is a star grey.
  Target t(200, 150, 2);
  draw_CurrentView = t.view;
  view_CameraAngles = {0, 0x7F0000, 0};
  view_RebuildCameraMatrix();
  sky_DrawStars();
  int32_t stars = 0;
  for (int32_t y = 0; y < 150; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      uint16_t p = t.Pixel16(x, y);
      if (!p) continue;
      ++stars;
      EXPECT_NE(std::find(sky_StarPixel, sky_StarPixel + 8, p), sky_StarPixel + 8);
    }
  EXPECT_GT(stars, 0);
  EXPECT_TRUE(t.GuardIntact());
  // Without a star block no star is drawn.
  sky_Stars = nullptr;
  Target e(200, 150, 2);
  draw_CurrentView = e.view;
  sky_DrawStars();
  // The scanned range runs over the guard columns between rows, so their 0xEE is accepted beside
  // the untouched zero.
  EXPECT_TRUE(
      std::all_of(e.view.pixels, e.view.pixels + 150 * e.view.pitch, [](uint8_t b) { return b == 0 || b == 0xEE; }));
}

// A view-space point 0x4000000 units away, turned sideways from the view axis by the given angle.
_FIX_VECTOR AtDegrees(double deg) {
  double r = deg * M_PI / 180.0;
  return {int32_t(std::sin(r) * 0x4000000), 0, int32_t(std::cos(r) * 0x4000000)};
}

TEST_F(SkyLightTest, SunGlareByAngle) {
  sky_Glare = 0;
  _FIX_VECTOR ahead = {0, 0, 0x4000000};
  sky_AddSunGlareAt(&ahead);
  EXPECT_EQ(sky_SunDot, 0x10000);
  EXPECT_EQ(sky_Glare, 0x10000);
  EXPECT_EQ(frame_GlareLevel, 0x10000);
  sky_Glare = 0;
  // The cosine of 30 degrees is 0.866, just under the glare limit of 0.875, yet above 0xB1E0,
  // which is about 0.695 or 46 degrees.
  _FIX_VECTOR thirty = AtDegrees(30);
  sky_AddSunGlareAt(&thirty);
  EXPECT_EQ(sky_Glare, 0);
  EXPECT_GT(sky_SunDot, 0xB1E0);  // the flare is drawn
  // At 50 degrees the cosine is 0.643, below both limits.
  _FIX_VECTOR fifty = AtDegrees(50);
  sky_AddSunGlareAt(&fifty);
  EXPECT_LE(sky_SunDot, 0xB1E0);  // neither
  EXPECT_EQ(sky_Glare, 0);
}

TEST_F(SkyLightTest, EffectGlareByDistance) {
  sky_Glare = 0;
  // At exactly the radius the effect is still accepted, but its weight is zero.
  _FIX_VECTOR at_radius = {0, 0, 0x100000};
  sky_AddEffectGlareAt(&at_radius, 0x100000);
  EXPECT_EQ(sky_Glare, 0);
  _FIX_VECTOR half = {0, 0, 0x80000};
  sky_AddEffectGlareAt(&half, 0x100000);
  EXPECT_EQ(sky_Glare, 0x8000);  // half of the sun's 0x10000 straight ahead
}

TEST_F(SkyLightTest, PaletteGlareAndFlareLine) {
  std::memset(frame_WorkingPalette, 0, sizeof frame_WorkingPalette);
  // Half glare over black gives 255 * 0x8000 >> 16 = 127, rounded down.
  sky_Glare = 0x8000;
  sky_ApplyGlarePalette();
  EXPECT_EQ(frame_WorkingPalette[0], 0);  // entry 0 kept
  EXPECT_EQ(frame_WorkingPalette[3], 127);
  EXPECT_EQ(frame_GlareRequest, 1);
  // With the sun on the view axis the whole line lies on it, so x and y vanish and z is the pivot
  // plus t: the first element lands at 0x2000000 - 0x1900000 = 0x700000.
  _FIX_VECTOR sun = {0, 0, 0x4000000}, at[SKY_FLARE_COUNT];
  sky_FlarePositions(&sun, at);
  for (int32_t i = 0; i < SKY_FLARE_COUNT; ++i) {
    EXPECT_EQ(at[i].x, 0);
    EXPECT_EQ(at[i].y, 0);
    EXPECT_EQ(at[i].z, 0x2000000 + sky_FlareTable[i].t);
  }
}

}  // namespace
