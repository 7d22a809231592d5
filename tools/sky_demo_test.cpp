// The demo's sky end to end: its art configuration and cloud picture read as level loading reads
// them, handed to the sky, and the software sky of the first region by day drawn at 640 x 480 x 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "flight/model/level_load.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/sky.h"
#include "graphics/viewcam.h"
#include "shell/efile.h"
#include "shell/file.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"
#include "tools/content_sky.h"
#include "tools/terrain_art.h"
#include "world/level.h"

namespace {

constexpr int32_t kFoot = 4096;

std::vector<uint16_t> ramp_pixels(std::initializer_list<const _SKY_RAMP*> ramps) {
  std::vector<uint16_t> out;
  for (const _SKY_RAMP* r : ramps)
    for (int32_t i = 0; i < r->count; ++i) {
      out.push_back(uint16_t(r->pair16[i]));
      out.push_back(uint16_t(r->pair16[i] >> 16));
    }
  return out;
}

TEST(SkyDemo, FirstRegionByDayAboveAndBelowTheHorizon) {
  testkit_InitPools();
  TestFolder folder;
  testkit_WriteText("ART.CFG", tartw_ArtConfig());
  testkit_WriteFile("sky10.pcx", skyw_CloudPcx());
  ASSERT_EQ(efile_SetCurrentDirectory(folder.path().c_str()), 0);
  file_ResetState();
  file_SetDiskOnly(1);
  gfx_SetPixelFormat(0xF800, 0x07E0, 0x001F);
  const int32_t had_player = session_HasLocalPlayer;
  session_HasLocalPlayer = 1;
  level_SetRegion(0);
  level_SetTimeOfDay(0);
  level_ReadArtConfig();
  level_BuildColourTables();
  session_HasLocalPlayer = had_player;
  file_SetDiskOnly(0);

  // The file's upper-case names reached the sky: the day's sky colour is not black.
  ASSERT_NE(sky_CurrentColours[SKY_R1_START], nullptr);
  const uint8_t* r1 = sky_CurrentColours[SKY_R1_START];
  EXPECT_GT(r1[0] + r1[1] + r1[2], 0);
  EXPECT_GT(r1[2], r1[0]);  // a blue sky
  // The cloud picture was read whole: some texels are cloud, some clear.
  EXPECT_GT(*std::max_element(sky_CloudTexture, sky_CloudTexture + 65536), 0);

  const std::vector<uint16_t> sky = ramp_pixels({&sky_CloudRamp, &sky_SkyBelowRamp});
  const std::vector<uint16_t> ground = ramp_pixels({&sky_GroundRamp});
  sky_CloudDeck = 2000;
  sky_InsideCloud = sky_AboveCloud = 0;
  view_CameraPosition = {0x10000000, 3000 * kFoot, 0x10000000};
  std::vector<uint8_t> pixels(640 * 480 * 2);
  for (int32_t roll_deg : {0, 30}) {
    std::fill(pixels.begin(), pixels.end(), 0);
    draw_InitView(&draw_CurrentView, pixels.data(), 640, 480, 2);
    view_CameraAngles = {0x345678, 0, roll_deg * 0x2000000 / 360};
    view_RebuildCameraMatrix();
    sky_DrawPlaneSw();
    const double r = roll_deg * M_PI / 180.0;
    int32_t above = 0, below = 0;
    for (int32_t y = 4; y < 480; y += 8)
      for (int32_t x = 4; x < 640; x += 8) {
        double dy = -(x + 0.5 - 320) * std::sin(r) + (y + 0.5 - 240) * std::cos(r);
        uint16_t p;
        std::memcpy(&p, &pixels[(size_t(y) * 640 + x) * 2], 2);
        if (dy < -6) {
          ASSERT_NE(std::find(sky.begin(), sky.end(), p), sky.end()) << roll_deg << " " << x << "," << y;
          ++above;
        } else if (dy > 6 && dy < 30) {
          ASSERT_NE(std::find(ground.begin(), ground.end(), p), ground.end()) << roll_deg << " " << x << "," << y;
          ++below;
        }
      }
    EXPECT_GT(above, 1000);
    EXPECT_GT(below, 100);
  }
}

}  // namespace
