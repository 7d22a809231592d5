// Stand-in: the HUD glass is a square fixed to the aircraft ahead of the pilot's eye, projected as a panel is.
#include "cockpit/panels/pit_quad.h"

#include "flight/model/player.h"
#include "graphics/disp.h"
#include "graphics/tri.h"
#include "graphics/viewcam.h"
#include "shell/fix.h"
#include "world/dcb.h"

namespace {

// The glass in the aircraft's axes from the eye (1/4096 ft, x right, y up, z ahead): 2 ft ahead, and as wide to each
// side as the HUD's projection (scale 250 over the 128 units from its centre) needs for its symbols to lie over the
// world behind them.
constexpr int32_t kGlassAhead = 2 * 4096;
constexpr int32_t kGlassHalf = kGlassAhead * 128 / 250;

}  // namespace

void pit_PanelQuadDraw(_WARP_POINT quad[4]) {
  const DCB* aircraft = Player.object;
  if (!aircraft) return;
  _SINCOS_SET own;
  fix_SinCosSet(aircraft->attitude.yaw, aircraft->attitude.pitch, aircraft->attitude.roll, &own);
  // The screen's own projection, where the world is drawn (the HUD pass has put its picture's into the target).
  const _SCREEN_VIEW& screen = disp_ScreenView;
  const int32_t near = tri_NearPlane > 0 ? tri_NearPlane : 1;
  // Top-left, top-right, bottom-left, bottom-right.
  const int32_t x[4] = {-kGlassHalf, kGlassHalf, -kGlassHalf, kGlassHalf};
  const int32_t y[4] = {kGlassHalf, kGlassHalf, -kGlassHalf, -kGlassHalf};
  for (int32_t i = 0; i < 4; ++i) {
    const _FIX_VECTOR corner = {x[i], y[i], kGlassAhead};
    _FIX_VECTOR world, view;
    fix_LoadRotation(&own);
    fix_RotateRollPitchYawC(&world, &corner);
    fix_LoadRotation(&view_CameraMatrix.world_to_view);
    fix_RotateYawPitchRollC(&view, &world);
    const int64_t depth = view.z < near ? near : view.z;
    quad[i].x = screen.centre_x + static_cast<int32_t>(static_cast<int64_t>(view.x) * screen.scale * 128 / depth);
    quad[i].y = screen.centre_y - static_cast<int32_t>(static_cast<int64_t>(view.y) * screen.scale * 128 / depth);
  }
}
