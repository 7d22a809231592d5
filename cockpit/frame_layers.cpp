// Stand-in: the cockpit's side of the flight frame (its toggles, the tactical map, the HUD, the
// messages and the pages): the toggles stay off and nothing is drawn until the cockpit modules fill frame_Layers.
#include "cockpit/frame_layers.h"

#include <cstdint>

#include "graphics/view/frame_render.h"

namespace {

// The cockpit's toggles and HUD marks: set by nobody yet, so every one stays 0.
struct _STANDIN_TOGGLES {
  int32_t tactical_map, nav_overlay, keys, score, mission_objectives, squadron_names, recent_messages, add_score;
  uint8_t page_mode, hud_suppressed;
  int32_t hud_use_screen_path;
};
_STANDIN_TOGGLES g_toggles;

}  // namespace

void pit_InstallFrameLayers() {
  _FRAME_LAYERS& l = frame_Layers;
  l.tactical_map = &g_toggles.tactical_map;
  l.nav_overlay = &g_toggles.nav_overlay;
  l.keys = &g_toggles.keys;
  l.score = &g_toggles.score;
  l.mission_objectives = &g_toggles.mission_objectives;
  l.squadron_names = &g_toggles.squadron_names;
  l.recent_messages = &g_toggles.recent_messages;
  l.add_score = &g_toggles.add_score;
  l.page_mode = &g_toggles.page_mode;
  l.hud_suppressed = &g_toggles.hud_suppressed;
  l.hud_use_screen_path = &g_toggles.hud_use_screen_path;
}
