// One pass of the screen HUD at 1024 x 768 in 16 bits: the ladder, the flight-path marker, the tapes and the
// heading scale warped onto the HUD glass.
#include <benchmark/benchmark.h>

#include <vector>

#include "cockpit/hud/hud.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/gfx_colour.h"
#include "graphics/tri.h"
#include "graphics/viewcam.h"
#include "world/dcb.h"

namespace {

void hud_pass(benchmark::State& state) {
  std::vector<uint16_t> pixels(1024 * 768, 0);
  draw_InitView(&disp_ScreenView, pixels.data(), 1024, 768, 2);
  draw_SetCurrentView(&disp_ScreenView);
  draw_Init();
  for (int32_t i = 16; i <= 22; ++i) gfx_PaletteLookup[i] = 0x07e0;
  static _PLAYER_DCB player;
  player.attitude = {0x123456, 0x60000, 0x100000};
  player.displacement = {1000, 200, 30000};
  Player.object = &player;
  view_Flags = 0x23381;
  view_CameraAngles = player.attitude;
  view_RebuildCameraMatrix();
  tri_NearPlane = 0x670;
  hud_Enabled = 1;
  hud_UseScreenPath = 1;
  hud_ResetTapes();
  for (auto _ : state) {
    hud_Draw();
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
  Player.object = nullptr;
  hud_UseScreenPath = 0;
  draw_InitView(&disp_ScreenView, nullptr, 1024, 768, 2);
}
BENCHMARK(hud_pass)->Name("hud/pass_1024x768x16");

}  // namespace
