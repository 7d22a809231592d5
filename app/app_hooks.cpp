// The program's wiring: every hook record through which a lower layer calls a higher one is filled
// here, once, before anything runs; the layers hand over their routines and fill no slot below them.
#include "shell/app_hooks.h"

#include "app/app.h"
#include "app/app_run.h"
#include "app/loading.h"
#include "app/wnd.h"
#include "cockpit/frame_layers.h"
#include "cockpit/hud/hud.h"
#include "cockpit/input/actions.h"
#include "cockpit/input/ctrl.h"
#include "cockpit/input/inmap.h"
#include "cockpit/overlay/mission_pages.h"
#include "cockpit/overlay/net_status.h"
#include "cockpit/overlay/ovl.h"
#include "cockpit/overlay/wait.h"
#include "cockpit/panels/avion.h"
#include "cockpit/panels/pit_views.h"
#include "cockpit/pit.h"
#include "cockpit/vcur.h"
#include "combat/acft.h"
#include "combat/ai.h"
#include "combat/goal.h"
#include "combat/stores/stores.h"
#include "combat/trig.h"
#include "combat/weapons/weap_types.h"
#include "debug/dbg.h"
#include "debug/dbg_view.h"
#include "flight/model/fm.h"
#include "flight/model/level_load.h"
#include "flight/model/player.h"
#include "flight/view/frame_render.h"
#include "flight/view/terrain_render.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/fcam.h"
#include "graphics/frame_hooks.h"
#include "graphics/pal.h"
#include "session/client.h"
#include "session/client_grid.h"
#include "session/rules.h"
#include "session/rules/mission_start.h"
#include "session/rules/rules_rounds.h"
#include "session/server.h"
#include "shell/app_fatal.h"
#include "shell/clock.h"
#include "sound/snd.h"
#include "world/dcb_hooks.h"
#include "world/level.h"
#include "world/pak.h"

namespace {

int32_t display_is_hardware() { return disp_IsHardware() ? 1 : 0; }

void queue_server_event(uint32_t addressing, int32_t type, uint32_t value, const int32_t* position, uint32_t range,
                        int32_t resend) {
  Server_QueueEventC(static_cast<uint32_t>(type), value, resend, addressing, range, nullptr, position);
}

void queue_server_text(const char* text) { Server_QueueTextC(text, 0, 0, nullptr, -1); }

void set_mode_values(int32_t server, int32_t a, int32_t b, int32_t c) {
  if (server) Server_SetModeValues(a, b, c);
}

void object_destroyed(DCB* object) {
  if (rules_Current && rules_Current->object_destroyed) rules_Current->object_destroyed(object);
}

void post_trigger_event(uint16_t type, uint16_t id, uint16_t code, uint16_t parameter) {
  _MISSION_EVENT event = {type, id, code, parameter, 0, 0};
  trig_PostEvent(&event);
}

int32_t stick_moved() { return ctrl_StickMoved() ? 1 : 0; }

int32_t cockpit_second_remap() { return pit_SecondRemap; }
PALREF* cockpit_palette() { return pit_CockpitModel ? pit_CockpitModel->palette : nullptr; }

void clear_console_toggles(bool frame_rate) {
  dbg_ClearToggles();
  if (frame_rate) dbg_Toggles.frame_rate = 1;
}

const char* cd_root() { return app_Directories.cd_found ? app_Directories.cd_root : nullptr; }

bool pump_frame() {
  wnd_PumpFrame();
  return !wnd_QuitFlag.load();
}

// Until the game clock's next tick, pumping the frame's messages. A clock that no timer moves (one moved by hand
// between the program's steps) brings no tick while this waits: it answers at once.
bool wait_tick() {
  const uint32_t tick = app_TickCount.load();
  for (;;) {
    wnd_PumpFrame();
    if (wnd_QuitFlag) return false;
    if (app_TickCount.load() != tick || !app_TimerRunning()) return true;
    const uint32_t wakes = wnd_WakeCount();
    if (app_TickCount.load() == tick) wnd_WaitForMessageOrTick(wakes);
  }
}

void pump_messages() { wnd_PumpMessages(); }

int32_t console_blur() { return dbg_Toggles.blur; }
int32_t show_ordnances() { return ctrl_Toggles.ordnances; }
int32_t unlimited_ammo() { return dbg_Toggles.unlimited_ammo; }
int32_t flight_overlay() { return ctrl_Toggles.flight_overlay; }

uint32_t frame_toggles() {
  uint32_t bits = pit_FrameToggles();
  if (dbg_Toggles.quiet) bits |= FRAME_TOGGLE_QUIET;
  if (dbg_Toggles.cockpit_only) bits |= FRAME_TOGGLE_COCKPIT_ONLY;
  return bits;
}

uint32_t client_frame() { return Client.frame; }

void capture_flag_won() { rules_CaptureFlagTeamWon(ctf_TeamB); }

// The server's display work in a process with the game's screen.
void server_fade_in() { level_FadeIn(pal_CurrentPalette, 32); }
void server_reset_colour_match() { pal_SelectMatchMode(0); }

}  // namespace

void app_InstallAircraftCockpits() {
  acft_ClassZephr.slots.cockpit_load = pit_CockpitLoad;
  acft_ClassZephr.slots.cockpit_free = pit_CockpitFree;
  acft_ClassZephr.slots.cockpit_reset = pit_Reset;
  acft_ClassZephr.slots.panels_repaint = pit_PanelsRepaint;
  acft_ClassZephr.slots.panel_paint = pit_PanelPaint;
  acft_ClassZephr.slots.nav_overlay = pit_NavOverlayDraw;
  acft_ClassZephr.slots.view_switch = pit_ViewSwitch;
  acft_ClassZephr.slots.hud_glass_layer = pit_HudGlassLayerDraw;
  acft_ClassZephr.slots.hud_draw = hud_Draw;
  acft_ClassZephr.default_bindings = inmap_ZephrClassDefaults;
}

void app_WireFlightModel() {
  // The flight model: the combat layer's ordnance and stores, the client's notices.
  fm_Hooks = acft_FlightModelHooks();
  fm_Hooks.queue_self_destruct = client_QueueSelfDestruct;
  fm_Hooks.queue_player_trigger = client_QueuePlayerTrigger;
  // The cockpit's display mode, its repair and its warnings.
  fm_Hooks.display_mode_set = Avion_DisplayModeSet;
  fm_Hooks.cockpit_repaired = Avion_CockpitRepaired;
  fm_Hooks.lamps_update = Avion_DamageLampsUpdate;
  // The flight step: a click on a cockpit hot spot selects its view; the cockpit's display alert and latches.
  fm_StepHooks = _FM_STEP_HOOKS{};
  fm_StepHooks.view_menu_open = Avion_ViewMenuOpen;
  fm_StepHooks.display_state = Avion_DisplayStateSet;
  fm_StepHooks.clear_warnings = Avion_ClearWarnings;
  // The cockpit panels: the client's frame for the master warning's flashing.
  pit_Hooks = _PIT_HOOKS{};
  pit_Hooks.client_frame = client_frame;
  // The player's aircraft: the combat layer's result and decoys, the client's notices, the
  // cockpit's target and flight overlay.
  player_Hooks = acft_PlayerHooks();
  player_Hooks.queue_wing_command = client_QueueWingCommand;
  player_Hooks.queue_midair = client_QueueMidair;
  player_Hooks.queue_crash = client_QueuePlayerCrash;
  player_Hooks.queue_reset = client_QueuePlayerReset;
  player_Hooks.target_changed = ctrl_TargetChanged;
  player_Hooks.flight_overlay = flight_overlay;
  // The stores: the cockpit's show-ordnance toggle, the console's unlimited ammunition.
  _STORES_HOOKS stores_hooks{};
  stores_hooks.show_ordnances = show_ordnances;
  stores_hooks.unlimited_ammo = unlimited_ammo;
  stores_SetHooks(&stores_hooks);
}

void app_InstallHooks() {
  // The core's hooks: the loading window, the display, the message pump, the CD root.
  app_Hooks = _APP_HOOKS{};
  app_Hooks.set_loading_progress = app_SetLoadingProgress;
  app_Hooks.display_is_hardware = display_is_hardware;
  app_Hooks.pump_frame = pump_frame;
  app_Hooks.cd_root = cd_root;
  // The sound device's shell: the message pump between closing attempts and the fatal end.
  static SND_SHELL_HOOKS sound_shell;
  sound_shell.pump_messages = pump_messages;
  sound_shell.fatal_exit = app_FatalExit;
  snd_SetShellHooks(&sound_shell);
  // The screen services and the movie player.
  frame_Hooks = _FRAME_HOOKS{};
  frame_Hooks.pump_messages = wnd_PumpMessages;
  frame_Hooks.post_message = msg_Post;
  frame_Hooks.stick_moved = stick_moved;
  frame_Hooks.apply_colour_mode = level_ApplyColourMode;
  frame_Hooks.post_external_event = app_PostExternalEvent;
  frame_Hooks.post_mission_event = post_trigger_event;
  // The camera bridge's debug drawing.
  fcam_DebugHooks = dbg_CameraHooks();
  // The object code: the server's events and texts, the statistics, the rules, the client's
  // statics and the views.
  dcb_Hooks = _DCB_HOOKS{};
  dcb_Hooks.queue_server_event = queue_server_event;
  dcb_Hooks.queue_server_text = queue_server_text;
  dcb_Hooks.count_unit_loss = ai_CountUnitLoss;
  dcb_Hooks.object_destroyed = object_destroyed;
  dcb_Hooks.client_static_hit = client_QueueBulletHitStatic;
  dcb_Hooks.replace_viewed = view_ReplaceViewedObject;
  // The view code: the cockpit's marks, model and view slots.
  view_Hooks = pit_ViewHooks();
  // Level loading: the server's level, the mode values, the cursor, the cockpit's palette, the
  // console's toggles and the wait text.
  level_Hooks = _LEVEL_HOOKS{};
  level_Hooks.load_weapon_models = weap_LoadTypeModels;
  level_Hooks.start_level = session_StartLevel;
  level_Hooks.set_mode_values = set_mode_values;
  level_Hooks.create_cursor = vcur_Create;
  level_Hooks.free_cursor = vcur_Free;
  level_Hooks.second_remap = cockpit_second_remap;
  level_Hooks.cockpit_palette = cockpit_palette;
  level_Hooks.clear_console_toggles = clear_console_toggles;
  level_Hooks.wait_tick = wait_tick;
  level_Hooks.wait_text = ovl_WaitTextDraw;
  // The terrain pass: the client's objects and the console's blur toggle.
  terrain_Hooks = _TERRAIN_HOOKS{};
  terrain_Hooks.grid_objects = client_GridObjects;
  terrain_Hooks.blur = console_blur;
  app_WireFlightModel();
  // The flight frame: the terrain pass, the toggles of the cockpit, the session and the console,
  // and the cockpit's pages, HUD and messages.
  frame_Layers = pit_FrameLayers();
  frame_Layers.draw_terrain = terrain_Render;
  frame_Layers.toggles = frame_toggles;
  // The cockpit's own tables: the in-flight pages and the key help's rows.
  ovl_InitPages();
  mpages_Register();
  ovl_KeyHelpSource = {inmap_HelpRowCount, inmap_HelpRow};
  // The built-in aircraft classes' cockpits, and the round actions' rules.
  app_InstallAircraftCockpits();
  ctrl_RulesHooks = _CTRL_RULES_HOOKS{};
  ctrl_RulesHooks.capture_flag_won = capture_flag_won;
  ctrl_RulesHooks.deathmatch_round_over = rules_DeathmatchRoundOver;
  // The server's fade-in and colour matching, which a server without a screen leaves out.
  static _SERVER_HOOKS server_hooks;
  server_hooks.fade_in = server_fade_in;
  server_hooks.reset_colour_match = server_reset_colour_match;
  server_hooks.draw_status = ovl_ServerStatusDraw;
  Server_SetHooks(&server_hooks);
}
