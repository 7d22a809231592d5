// The cockpit's side of the flight frame: its toggles, page table, HUD and message routines in frame_Layers.
#include "cockpit/frame_layers.h"

#include "cockpit/hud/hud.h"
#include "cockpit/hud/tmap.h"
#include "cockpit/input/actions.h"
#include "cockpit/input/inmap.h"
#include "cockpit/overlay/mission_pages.h"
#include "cockpit/overlay/ovl.h"
#include "flight/view/frame_render.h"
#include "shell/session_flags.h"

namespace {

void key_help() { ovl_KeyHelpDraw(); }

}  // namespace

void pit_InstallFrameLayers() {
  _FRAME_LAYERS& l = frame_Layers;
  // The toggles the input actions flip and the paused word.
  l.tactical_map = &ovl_State.map_shown;
  l.nav_overlay = &ctrl_Toggles.nav_overlay;
  l.keys = &ovl_State.key_help;
  l.score = &ovl_State.player_lines;
  l.mission_objectives = &ovl_State.objectives;
  l.squadron_names = &ovl_State.squadron;
  l.recent_messages = &ovl_State.recent;
  l.paused = &game_Paused;
  // The one page table and the deferred frame command.
  l.select_page = ovl_SelectPage;
  l.draw_page = ovl_DrawCurrentPage;
  l.page_current = ovl_PageOpen;
  l.close_pages = ovl_ClosePages;
  l.frame_command = ovl_RunFrameCommand;
  // The HUD drawn through the aircraft class's slot, and the message layer.
  l.hud_suppressed = &hud_Suppressed;
  l.hud_use_screen_path = &hud_UseScreenPath;
  l.aircraft_hud = msg_AircraftHudCall;
  l.status_caption = msg_StatusCaptionDraw;
  l.timed_messages = msg_Draw;
  l.message_repeater = ovl_RepeaterDraw;
  l.goals_page = ovl_ObjectivesDraw;
  l.key_help = key_help;
  ovl_KeyHelpSource = {inmap_HelpRowCount, inmap_HelpRow};
  l.draw_tactical_map = ovl_TacMapDraw;
}
