// The cockpit's side of the flight frame: its toggles, page table, HUD and message routines in frame_Layers.
#include "cockpit/frame_layers.h"

#include "cockpit/hud/hud.h"
#include "cockpit/hud/tmap.h"
#include "cockpit/input/actions.h"
#include "cockpit/overlay/mission_pages.h"
#include "cockpit/overlay/ovl.h"
#include "cockpit/ovl_msg.h"
#include "cockpit/pit.h"

namespace {

void key_help() { ovl_KeyHelpDraw(); }

void clear_toggles() {
  ovl_State.key_help = ovl_State.player_lines = ovl_State.objectives = 0;
  ovl_State.squadron = ovl_State.recent = ovl_State.map_shown = 0;
}

_PAK_HEADER* glass_model() { return pit_GlassModel; }

}  // namespace

uint32_t pit_FrameToggles() {
  uint32_t bits = 0;
  if (ovl_State.map_shown) bits |= FRAME_TOGGLE_TACTICAL_MAP;
  if (ctrl_Toggles.nav_overlay) bits |= FRAME_TOGGLE_NAV_OVERLAY;
  if (ovl_State.key_help) bits |= FRAME_TOGGLE_KEYS;
  if (ovl_State.player_lines) bits |= FRAME_TOGGLE_SCORE;
  if (ovl_State.objectives) bits |= FRAME_TOGGLE_OBJECTIVES;
  if (ovl_State.squadron) bits |= FRAME_TOGGLE_SQUADRON;
  if (ovl_State.recent) bits |= FRAME_TOGGLE_RECENT;
  if (ovl_Paused()) bits |= FRAME_TOGGLE_PAUSED;
  return bits;
}

void pit_FrameHud(int32_t on_glass) {
  const int32_t nav = ctrl_Toggles.nav_overlay;
  if (on_glass)
    hud_Suppressed = 1;
  else
    ctrl_Toggles.nav_overlay = 0;
  hud_UseScreenPath = 1;
  msg_AircraftHudCall();
  hud_UseScreenPath = 0;
  if (on_glass)
    hud_Suppressed = 0;
  else
    ctrl_Toggles.nav_overlay = nav;
}

_FRAME_LAYERS pit_FrameLayers() {
  _FRAME_LAYERS h{};
  h.clear_toggles = clear_toggles;
  h.glass_model = glass_model;
  // The one page table and the deferred frame command.
  h.select_page = ovl_SelectPage;
  h.draw_page = ovl_DrawCurrentPage;
  h.page_current = ovl_PageOpen;
  h.close_pages = ovl_ClosePages;
  h.frame_command = ovl_RunFrameCommand;
  // The HUD drawn through the aircraft class's slot, and the message layer.
  h.aircraft_hud = pit_FrameHud;
  h.status_caption = msg_StatusCaptionDraw;
  h.timed_messages = msg_Draw;
  h.message_repeater = ovl_RepeaterDraw;
  h.goals_page = ovl_ObjectivesDraw;
  h.key_help = key_help;
  h.draw_tactical_map = ovl_TacMapDraw;
  return h;
}
