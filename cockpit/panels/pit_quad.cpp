// Stand-in: the HUD glass is the HUD panel view's glass rectangle, layout corners (40, -1) and (280, 240) scaled to
// the screen and shaken with it; panel 14 selects a 256 x 256 target centred at 127.5 (no picture behind it).
#include "cockpit/panels/pit_quad.h"

#include "graphics/disp.h"
#include "graphics/frame.h"

int32_t pit_GlassLayerActive = 1;

void pit_PanelQuadDraw(_WARP_POINT quad[4]) {
  const int64_t s = disp_ScreenView.width_ratio;
  auto at = [s](int32_t x, int32_t y) {
    return _WARP_POINT{static_cast<int32_t>((x * s * 128) >> 16) + frame_ShakeOffset.x_sub,
                       static_cast<int32_t>((y * s * 128) >> 16) + frame_ShakeOffset.y_sub};
  };
  quad[0] = at(40, -1);
  quad[1] = at(280, -1);
  quad[2] = at(40, 240);
  quad[3] = at(280, 240);
}

void pit_ViewArtSelect(int32_t panel) {
  if (panel != 14) return;
  static _SCREEN_VIEW picture;
  draw_InitView(&picture, nullptr, 256, 256, disp_ScreenView.bytes > 0 ? disp_ScreenView.bytes : 1);
  picture.centre_x = picture.centre_y = 0x3fc0;
  draw_SetCurrentView(&picture);
}
