// The runway close to the ground: software frames of the demo's first quick mission from a few
// feet over the runway, whose markings must draw as solid paint rather than scattered texels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_run.h"
#include "cockpit/pit_views.h"
#include "cockpit/vcur.h"
#include "combat/acft.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/frame.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/sky.h"
#include "platform/plat_window.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/efile.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "tools/demo_level_fixture.h"
#include "tools/terrain_art.h"

namespace {

constexpr int32_t kFoot = 4096;
constexpr int32_t kBlock = 1 << 25;

// The demo installation's first quick mission loaded for software frames at 640 x 480, with the running game's
// hooks; released at the end.
class RunwayMarkings : public DemoLevelFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoLevelFixture::SetUp());
    load_both_halves();
    loaded_ = true;
    app_InstallHooks();
    frame_ResetState();
    sky_CloudDeck = 2000;
    sky_InsideCloud = sky_AboveCloud = 0;
  }
  void TearDown() override {
    if (loaded_) release_level();
    frame_Layers = _FRAME_LAYERS{};
    DemoLevelFixture::TearDown();
  }
  bool loaded_ = false;
};

// One frame from `feet` over the runway, `north` feet past its threshold and `east` feet off its
// centre line, level and looking north along it; answers which pixels are paint (the bright marking colour).
std::vector<uint8_t> paint_seen_from(const TARTW_REGION& region, int32_t feet, int32_t north, int32_t east) {
  view_CameraPosition = {
      static_cast<int32_t>(static_cast<uint32_t>(region.airfield_column) * kBlock + kBlock / 2 + east * kFoot),
      (region.airfield_height * 64 + feet) * kFoot,
      static_cast<int32_t>(static_cast<uint32_t>(region.airfield_row) * kBlock + north * kFoot)};
  view_CameraAngles = {0, 0, 0};
  view_RebuildCameraMatrix();
  view_Flags = 0;
  view_Object = view_PlayerObject = nullptr;
  frame_Render();
  std::vector<uint8_t> paint(640 * 480, 0);
  disp_Lock();
  const _SCREEN_VIEW& v = disp_ScreenView;
  const uint32_t masks[3] = {gfx_RgbToPixel16(255, 0, 0), gfx_RgbToPixel16(0, 255, 0), gfx_RgbToPixel16(0, 0, 255)};
  for (int32_t y = 0; y < 480 && v.pixels; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      uint16_t p;
      std::memcpy(&p, v.pixels + size_t(y) * v.pitch + size_t(x) * 2, 2);
      int32_t sum = 0;
      for (uint32_t m : masks) sum += int32_t((p & m) >> __builtin_ctz(m)) * 255 / int32_t(m >> __builtin_ctz(m));
      paint[size_t(y) * 640 + x] = sum > 450;
    }
  disp_Unlock();
  return paint;
}

// From the pilot's height on the take-off roll, in the rows of the near ground, the paint the
// view shows lies mostly inside solid patches: a paint pixel counts as solid when its 3 x 3
// neighbourhood is all paint. Single-texel markings, jittered over a whole texel as the terrain
// samples them, show instead as a spray of single pixels with hardly any solid patch.
TEST_F(RunwayMarkings, CloseToTheGroundTheMarkingsDrawAsSolidPaint) {
  TARTW_REGION region;
  tartw_MakeRegion(1, &region);
  struct Case {
    int32_t feet, north, east;
    int32_t least_paint;  // paint pixels the near ground must show
  } cases[] = {
      {8, 200, 0, 0},        // the start slot, between the threshold bars
      {8, 300, -192, 5000},  // over a threshold bar
      {8, 1000, 0, 0},       // further along the take-off roll
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> paint = paint_seen_from(region, c.feet, c.north, c.east);
    auto at = [&](int32_t x, int32_t y) { return paint[size_t(y) * 640 + x] != 0; };
    int32_t total = 0, solid = 0;
    for (int32_t y = 300; y < 479; ++y)
      for (int32_t x = 1; x < 639; ++x) {
        if (!at(x, y)) continue;
        ++total;
        bool all = true;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) all = all && at(x + dx, y + dy);
        solid += all;
      }
    EXPECT_GE(total, c.least_paint) << c.feet << " ft, " << c.north << " ft in";
    if (total >= 500) {
      EXPECT_GE(solid * 2, total) << c.feet << " ft, " << c.north << " ft in: " << solid << " of " << total;
    }
  }
}

}  // namespace
