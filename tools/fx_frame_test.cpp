// A frame of the demo mission drawn headless by the terrain pass: an explosion spawned ahead of
// the camera shows its model and raises the glare.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_run.h"
#include "cockpit/pit.h"
#include "cockpit/pit_views.h"
#include "cockpit/vcur.h"
#include "combat/acft.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/view/cam_flight.h"
#include "flight/view/terrain_render.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/hw3d.h"
#include "graphics/sky.h"
#include "graphics/terrain.h"
#include "graphics/viewcam.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/bin.h"
#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "tools/demo_level_fixture.h"
#include "world/dcb.h"
#include "world/fx.h"
#include "world/orf.h"
#include "world/pak.h"

namespace {

class DemoFrame : public DemoLevelFixture {};

// Draws one frame of the terrain pass into a memory frame from a camera 200 ft above the
// ground looking north; answers the pixels.
std::vector<uint8_t> draw_frame(const _FIX_VECTOR& camera) {
  view_CameraPosition = camera;
  view_CameraAngles = {0, 0x80000, 0};  // a little down
  view_RebuildCameraMatrix();
  view_NearPlane = 0x1000;
  std::vector<uint8_t> pixels(640 * 480 * 2, 0);
  _SCREEN_VIEW view;
  draw_InitView(&view, pixels.data(), 640, 480, 2);
  draw_SetCurrentView(&view);
  sky_Glare = 0;
  terrain_Render();
  return pixels;
}

TEST_F(DemoFrame, AnExplosionAheadShowsItsModelAndRaisesTheGlare) {
  load_both_halves();
  app_InstallHooks();
  ASSERT_NE(Level.effect_models[LEVEL_FX_EX1].model, nullptr);
  EXPECT_EQ(fx_FrameCount(Level.effect_models[LEVEL_FX_EX1].model), 4);
  _FIX_VECTOR ground = {0x8000000, 0, 0x8000000};
  ground.y = terrain_Height(&ground);
  _FIX_VECTOR camera = {ground.x, ground.y + 0xC8000, ground.z - 0x400000};
  std::vector<uint8_t> before = draw_frame(camera);
  EXPECT_EQ(sky_Glare, 0);

  _FIX_VECTOR at = {ground.x, ground.y + 0x40000, ground.z};
  DCB* explosion = fx_SpawnExplosion(&at);
  ASSERT_NE(explosion, nullptr);
  dcb_FlushClient();
  auto* o = static_cast<_CLIENT_DCB*>(explosion);
  o->think(o);
  std::vector<uint8_t> after = draw_frame(camera);
  EXPECT_GT(sky_Glare, 0);
  // The model covers pixels around the screen's centre column, above the bottom.
  int32_t changed = 0, left = 640, right = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      size_t i = (static_cast<size_t>(y) * 640 + x) * 2;
      if (before[i] != after[i] || before[i + 1] != after[i + 1]) {
        ++changed;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  EXPECT_GT(changed, 50);
  EXPECT_LT(left, 330);
  EXPECT_GT(right, 310);
  release_level();
}

}  // namespace
