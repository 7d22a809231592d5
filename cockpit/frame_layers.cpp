// Stand-in: the cockpit's side of the flight frame: its page toggles and the tactical map stay off (set by nobody
// yet); the HUD, the status caption and the timed messages are the cockpit's own.
#include "cockpit/frame_layers.h"

#include <cstdint>

#include "cockpit/hud/hud.h"
#include "cockpit/overlay/ovl.h"
#include "graphics/view/frame_render.h"

namespace {

// The cockpit's toggles: set by nobody yet, so every one stays 0.
struct _STANDIN_TOGGLES {
  int32_t tactical_map, nav_overlay, keys, score, mission_objectives, squadron_names, recent_messages, add_score;
  uint8_t page_mode;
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
  // The HUD drawn through the aircraft class's slot, and the message layer.
  l.hud_suppressed = &hud_Suppressed;
  l.hud_use_screen_path = &hud_UseScreenPath;
  l.aircraft_hud = msg_AircraftHudCall;
  l.status_caption = msg_StatusCaptionDraw;
  l.timed_messages = msg_Draw;
}
