// The flight frame over the demo's first quick mission: both level halves loaded from the demo
// installation, the hooks of the running game installed, and one software frame over the
// airfield read back: the sky above the projected horizon, the terrain below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#include "graphics/viewcam.h"
#include "platform/plat_video.h"
#include "platform/plat_win.h"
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

std::vector<uint16_t> ramp_pixels(std::initializer_list<const _SKY_RAMP*> ramps) {
  std::vector<uint16_t> out;
  for (const _SKY_RAMP* r : ramps)
    for (int32_t i = 0; i < r->count; ++i) {
      out.push_back(uint16_t(r->pair16[i]));
      out.push_back(uint16_t(r->pair16[i] >> 16));
    }
  return out;
}

// The demo's first quick mission loaded as host mode loads it, with the running game's hooks.
class FrameDemo : public DemoLevelFixture {
 protected:
  void TearDown() override {
    if (loaded_) release_level();
    frame_Layers = _FRAME_LAYERS{};
    DemoLevelFixture::TearDown();
  }
  // Renders one frame over the airfield with the given window shown or not, checks the render
  // surface and, with a window, that the screen shows the same picture.
  void frame_over_the_airfield(bool window);
  bool loaded_ = false;
};

void FrameDemo::frame_over_the_airfield(bool window) {
  load_both_halves();
  loaded_ = true;
  app_InstallHooks();
  frame_ResetState();
  sky_CloudDeck = 2000;
  sky_InsideCloud = sky_AboveCloud = 0;

  // 1,500 ft over the runway's threshold, level, looking north along it.
  TARTW_REGION region;
  tartw_MakeRegion(1, &region);
  view_CameraPosition = {static_cast<int32_t>(static_cast<uint32_t>(region.airfield_column) * kBlock + kBlock / 2),
                         1500 * kFoot, static_cast<int32_t>(static_cast<uint32_t>(region.airfield_row) * kBlock)};
  view_CameraAngles = {0, 0, 0};
  view_RebuildCameraMatrix();
  view_Flags = 0;
  view_Object = view_PlayerObject = nullptr;
  if (window) {
    plat_ShowWindow(app_State.main_window, SW_SHOWNORMAL);
    disp_FitWindow(app_State.main_window, 640, 480);
    PLAT_MSG msg;
    for (int32_t i = 0; i < 50; ++i) {
      while (plat_PeekMessage(&msg, 0, 0, true)) plat_DispatchMessage(&msg);
      plat_WaitMessage(10);
    }
    app_State.focus = 1;
  }
  disp_Lock();
  std::memset(disp_ScreenView.pixels, 0, size_t(disp_ScreenView.pitch) * disp_ScreenView.height);
  disp_Unlock();
  frame_Render();

  const std::vector<uint16_t> sky = ramp_pixels({&sky_CloudRamp, &sky_SkyBelowRamp});
  disp_Lock();
  ASSERT_NE(disp_ScreenView.pixels, nullptr);
  const _SCREEN_VIEW& v = disp_ScreenView;
  int32_t sky_above = 0, other_above = 0, sky_below = 0, below = 0, empty_below = 0;
  const int32_t horizon = v.centre_y / 128;
  for (int32_t y = v.clip_y0 + 2; y < v.clip_y1 - 2; y += 6)
    for (int32_t x = 4; x < 636; x += 8) {
      uint16_t p;
      std::memcpy(&p, v.pixels + size_t(y) * v.pitch + size_t(x) * 2, 2);
      bool is_sky = std::find(sky.begin(), sky.end(), p) != sky.end();
      if (y < horizon - 8)
        (is_sky ? sky_above : other_above)++;
      else if (y > horizon + 24) {
        ++below;
        if (is_sky) ++sky_below;
        if (p == 0) ++empty_below;  // beyond the sky's ground band only the terrain draws
      }
    }
  // The window shows what was presented: every sampled pixel within a step of its 16-bit colour.
  int32_t compared = 0, wrong = 0;
  if (window) {
    std::vector<uint32_t> screen(2048 * 2048);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(plat_VideoReadScreen(screen.data(), static_cast<int32_t>(screen.size()), &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    const uint32_t masks[3] = {gfx_RgbToPixel16(255, 0, 0), gfx_RgbToPixel16(0, 255, 0), gfx_RgbToPixel16(0, 0, 255)};
    for (int32_t y = v.clip_y0 + 2; y < v.clip_y1 - 2 && w == 640; y += 7)
      for (int32_t x = 3; x < 637; x += 9) {
        uint16_t p;
        std::memcpy(&p, v.pixels + size_t(y) * v.pitch + size_t(x) * 2, 2);
        uint32_t s = screen[size_t(y) * 640 + x];
        const int32_t got[3] = {int32_t(s >> 16 & 0xFF), int32_t(s >> 8 & 0xFF), int32_t(s & 0xFF)};
        for (int32_t c = 0; c < 3; ++c) {
          int32_t shift = __builtin_ctz(masks[c]);
          int32_t top = int32_t(masks[c] >> shift);
          int32_t want = int32_t((p & masks[c]) >> shift) * 255 / top;
          if (std::abs(want - got[c]) > 9) ++wrong;
        }
        ++compared;
      }
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(wrong, 0);
  }
  disp_Unlock();
  EXPECT_GT(sky_above, 0);
  EXPECT_EQ(other_above, 0);
  EXPECT_GT(below, 0);
  EXPECT_EQ(sky_below, 0);
  EXPECT_EQ(empty_below, 0);  // the terrain covers the ground below the horizon
}

TEST_F(FrameDemo, TheSoftwareFrameOverTheAirfieldShowsSkyAboveAndTerrainBelow) { frame_over_the_airfield(false); }

// Under the virtual X server (ctest's frame_demo_real_window).
TEST_F(FrameDemo, TheRealWindowShowsTheFrameOverTheAirfield) {
  if (plat_IsHeadless()) GTEST_SKIP() << "needs a display (run under a virtual X server)";
  frame_over_the_airfield(true);
}

}  // namespace
