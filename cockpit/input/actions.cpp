// The action table and its handlers: the stick, look and throttle axes, the flag and command actions, views and
// cameras, zoom, pages and overlays, display toggles and the developer actions.
#include "cockpit/input/actions.h"

#include "cockpit/hud/tmap.h"
#include "cockpit/input/ctrl.h"
#include "cockpit/overlay/chat.h"
#include "cockpit/overlay/mission_pages.h"
#include "cockpit/overlay/ovl.h"
#include "cockpit/panels/pit_display.h"
#include "flight/model/fm.h"
#include "flight/model/plane.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "flight/view/view_players.h"
#include "graphics/cam.h"
#include "graphics/frame.h"
#include "shell/app_profile.h"
#include "shell/bin.h"
#include "shell/clock.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "sound/snd.h"

_CTRL_TOGGLES ctrl_Toggles;
_CTRL_STARTUP ctrl_Startup = {0, 0, -1};
// Static storage leaves the hooks null until something sets them, which is why each handler tests
// a hook before calling it.
_CTRL_CONSOLE_HOOKS ctrl_ConsoleHooks;
_CTRL_RULES_HOOKS ctrl_RulesHooks;

// Assigning a fresh value clears every toggle at once, including fields added later that have no
// initialiser of their own.
void ctrl_ResetToggles() { ctrl_Toggles = _CTRL_TOGGLES{}; }

namespace {

// The handlers share this one packet. They add to it and do not clear it as a whole first, so what
// several actions write in one round is combined.
_INPUT_PACKET& P = InputPacket;

// Sets before it clears, so a bit named in both masks ends up off. The axis handlers pass a
// direction and its opposite, which keeps the two from being set together.
void set_flag(uint32_t set, uint32_t clear) {
  P.input_flags |= set;
  P.input_flags &= ~clear;
}

// The packet holds a single code: when two commands run before it is read, the later one replaces
// the earlier.
void command(int32_t code) { P.input_event = code; }

// Throttle detents of the current class: off, idle, landing, cruise, military, afterburner, then 10 % .. 90 %.
enum : int32_t {
  // These values index throttle_detents directly, from T_OFF = 0 to T_90 = 16, so their order must
  // match that array. Inserting a name in the middle shifts every detent after it.
  T_OFF,
  T_IDLE,
  T_LANDING,
  T_CRUISE,
  T_MIL,
  T_AB,
  T_10,
  T_20,
  T_25,
  T_30,
  T_40,
  T_50,
  T_60,
  T_70,
  T_75,
  T_80,
  T_90
};
// Looks the value up at each call, so the same key follows a change of the current class. There is
// no range check: n must be one of the T_ values.
float detent(int32_t n) { return Plane.current_class.throttle_detents[n]; }
// The value and its flag are written together, here and in the left and right forms; the flag
// marks which of the three throttle fields this action has filled in.
void throttle_main(int32_t n) {
  P.throttle = detent(n);
  P.input_flags |= INPUT_THROTTLE;
}
void throttle_left(int32_t n) {
  P.throttle_left = detent(n);
  P.input_flags |= INPUT_THROTTLE_LEFT;
}
void throttle_right(int32_t n) {
  P.throttle_right = detent(n);
  P.input_flags |= INPUT_THROTTLE_RIGHT;
}

// A game text as a message; nothing when the table or the entry is missing.
void show_text(int32_t n) {
  const _TEXT_RESOURCE_ENTRY* e = bin_GetEntry(bin_GameStrings, n);
  if (e && e->data && e->data[0]) msg_Show(e->data);
}

// While the player views are off the request is dropped, not kept for later. The kind indexes
// view_Slots, so it must be a VIEW_KIND_ value.
void request_view(int32_t kind) {
  if (view_PlayerViewsOn) view_SetRequestedSlot(view_Slots[kind]);
}

// The first test matters when no view is set: a null view_Slot would otherwise compare equal to an
// empty follow slot.
bool follow_current() { return view_Slot && view_Slot == view_Slots[VIEW_KIND_FOLLOW]; }

// The zoom actions: in is -1 (in) or +1 (out); fast the fast forms.
void zoom(int32_t direction, bool fast) {
  // One pair of zoom keys serves several displays, tried in a fixed order: map, trigger page, key
  // help, outside camera. The open map takes the key entirely, so nothing behind it zooms.
  if (ovl_State.map_shown) {
    if (direction < 0)
      tmap_ZoomIn(fast ? 1 : 0);
    else
      tmap_ZoomOut(fast ? 1 : 0);
    return;
  }
  // The hook may be unset, so it is tested before it is asked whether the page is on. The page
  // moves by one in either form of the action; fast makes no difference here.
  if (ctrl_ConsoleHooks.trigger_page_on && ctrl_ConsoleHooks.trigger_page_on()) {
    if (ctrl_ConsoleHooks.trigger_page_move) ctrl_ConsoleHooks.trigger_page_move(direction);
  } else if (ovl_State.key_help) {
    // Zooming in scrolls the key list up by one and stops at 0. Without a current input map the
    // list stays put.
    if (inmap_Current) {
      ovl_KeyHelpTop += direction;
      if (ovl_KeyHelpTop < 0) ovl_KeyHelpTop = 0;
    }
    // Returns even when there was nothing to scroll, so the views do not zoom behind the key help.
    return;
  } else if (cam_Outside && cam_Current == cam_Outside) {
    // Steps by 1, or by 4 in the fast form. Each limit is tested only in the direction of travel,
    // so a distance already past the far limit comes back in by single steps when zooming in,
    // without a jump to the limit.
    float d = cam_Outside->wanted.distance + static_cast<float>(direction) * (fast ? 4.0f : 1.0f);
    if (direction < 0 && d < ACTION_ZOOM_NEAREST) d = ACTION_ZOOM_NEAREST;
    if (direction > 0 && d > ACTION_ZOOM_FARTHEST) d = ACTION_ZOOM_FARTHEST;
    // Writes the wanted distance, not the camera's position, so this handler does not move the
    // camera itself.
    cam_Outside->wanted.distance = d;
  }
  // The trigger page and outside camera branches also come through here, unlike the map and the
  // key help, which return.
  if (!view_PlayerViewsOn) return;
  // Flag 0x100 is tested first, so a view with both flags zooms the map and leaves its look
  // distance alone. The fast form is 4 times the normal step for the map but 9 times for the look
  // distance.
  if (view_Flags & 0x100)
    frame_ZoomMap(direction * (fast ? 0x4000 : 0x1000));
  else if (view_Flags & 0x800)
    view_Look.distance += direction * (fast ? 0x9000 : 0x1000);
}

// The page number is fixed by the calling action, 0 to 4. Outside a local session the key does
// nothing.
void debug_page(int32_t page) {
  if (session_IsLocal && ctrl_ConsoleHooks.toggle_page) ctrl_ConsoleHooks.toggle_page(page);
}

// Day and night keep separate levels: timeofday 1 changes hud_colour, any other value
// hud_brightness. The result is held to 0 to 6, so a step from 6 upward stays 6 and a stored 9
// comes back to 6.
void hud_step(int32_t delta) {
  int32_t* word = ctrl_Startup.timeofday == 1 ? &settings_Current.hud_colour : &settings_Current.hud_brightness;
  int32_t v = *word + delta;
  *word = v < 0 ? 0 : (v > 6 ? 6 : v);
}

// The handlers.
void act_snapshot(float) { ovl_State.frame_command = 3; }
void act_park_camera(float) { cam_Park(cam_Outside); }
void act_auto_spin_camera(float) { cam_AutoSpin = !cam_AutoSpin; }
void act_toggle_flight_overlay(float) { ctrl_Toggles.flight_overlay = !ctrl_Toggles.flight_overlay; }
void act_toggle_arrows(float) { ctrl_Toggles.arrows = !ctrl_Toggles.arrows; }
void act_toggle_coords(float) {}
void act_toggle_ordnances(float) { ctrl_Toggles.ordnances = !ctrl_Toggles.ordnances; }
void act_toggle_vapor(float) { ctrl_Toggles.vapor = !ctrl_Toggles.vapor; }
// Clears the three look angles but leaves view_Look.distance, so a zoomed view keeps its distance
// when it swings back.
void act_zero_out_chase(float) {
  view_Look.yaw = 0;
  view_Look.pitch = 0;
  view_Look.roll = 0;
}
void act_add_score(float) {}
// Works only on the server and outside a mission; on a client the key has no effect.
void act_ctf_win(float) {
  if (session_IsServer && !session_IsMission && ctrl_RulesHooks.capture_flag_won) ctrl_RulesHooks.capture_flag_won();
}
void act_dm_round_over(float) {
  // The round-over event names player 0.
  if (session_IsServer && !session_IsMission && ctrl_RulesHooks.deathmatch_round_over)
    ctrl_RulesHooks.deathmatch_round_over(0);
}
void act_engine_frame_display(float) { debug_page(0); }
void act_engine_ai_debug(float) { debug_page(1); }
void act_engine_counter_debug(float) { debug_page(2); }
void act_engine_trigger_debug(float) { debug_page(3); }
void act_engine_camp_var_debug(float) { debug_page(4); }
// Moves by 20 where the zoom actions move by one. Unlike zoom, it does not ask whether the page is
// on.
void act_trigger_page_up(float) {
  if (session_IsLocal && ctrl_ConsoleHooks.trigger_page_move) ctrl_ConsoleHooks.trigger_page_move(-20);
}
void act_trigger_page_down(float) {
  if (session_IsLocal && ctrl_ConsoleHooks.trigger_page_move) ctrl_ConsoleHooks.trigger_page_move(20);
}
void act_ctrl(float) { inmap_ModifierActionSet(INMAP_CTRL); }
void act_shift(float) { inmap_ModifierActionSet(INMAP_SHIFT); }
void act_alt(float) { inmap_ModifierActionSet(INMAP_ALT); }
// Raises a request and changes nothing itself; the window is not touched inside the input handler.
void act_toggle_windowed(float) { frame_WindowedRequest = 1; }
// Up and left are the negative directions, so v = 0.5 stores -0.5 here and +0.5 in act_stick_down.
// Both write the same stick_y, so if both run in one round the later one decides the value and the
// flag.
void act_stick_up(float v) {
  P.stick_y = -v;
  set_flag(INPUT_STICK_UP, INPUT_STICK_DOWN);
}
void act_stick_down(float v) {
  P.stick_y = v;
  set_flag(INPUT_STICK_DOWN, INPUT_STICK_UP);
}
void act_stick_left(float v) {
  P.stick_x = -v;
  set_flag(INPUT_STICK_LEFT, INPUT_STICK_RIGHT);
}
void act_stick_right(float v) {
  P.stick_x = v;
  set_flag(INPUT_STICK_RIGHT, INPUT_STICK_LEFT);
}
// The look axes follow the stick's pattern with their own fields and flags, so looking around does
// not disturb the stick.
void act_camera_up(float v) {
  P.look_y = -v;
  set_flag(INPUT_LOOK_UP, INPUT_LOOK_DOWN);
}
void act_camera_down(float v) {
  P.look_y = v;
  set_flag(INPUT_LOOK_DOWN, INPUT_LOOK_UP);
}
void act_camera_left(float v) {
  P.look_x = -v;
  set_flag(INPUT_LOOK_LEFT, INPUT_LOOK_RIGHT);
}
void act_camera_right(float v) {
  P.look_x = v;
  set_flag(INPUT_LOOK_RIGHT, INPUT_LOOK_LEFT);
}
void act_rudder_left(float v) {
  P.rudder = -v;
  P.input_flags |= INPUT_RUDDER_AXIS;
}
void act_rudder_right(float v) {
  P.rudder = v;
  P.input_flags |= INPUT_RUDDER_AXIS;
}
// The four look directions are added without clearing one another, so forward and left can both be
// set in the same packet.
void act_look_forward(float) { P.input_flags |= INPUT_VIEW_FORWARD; }
void act_look_backward(float) { P.input_flags |= INPUT_VIEW_BACKWARD; }
void act_look_left(float) { P.input_flags |= INPUT_VIEW_LEFT; }
void act_look_right(float) { P.input_flags |= INPUT_VIEW_RIGHT; }
void act_toggle_hud(float) { app_StartWords.hud_shown = !app_StartWords.hud_shown; }
void act_nav_overlay(float) { ctrl_Toggles.nav_overlay = !ctrl_Toggles.nav_overlay; }
// The press also sets the thrust-borne flight's fast-move switch: on with the compression, off when it ends; where
// the game clock cannot be compressed (outside a local mission) each press turns it on or off.
void act_time_compression(float) {
  // Any factor other than 1 counts as running, so a second press returns to normal speed whether
  // the first gave 6 or 12.
  if (frame_TimeCompression.load() != 1) {
    frame_SetTimeCompression(1);
    fm_FastMove = 0;
    return;
  }
  // The factor is 12 when the hook exists and answers yes, otherwise 6.
  frame_SetTimeCompression(ctrl_ConsoleHooks.fast_compression && ctrl_ConsoleHooks.fast_compression() ? 12 : 6);
  // Reads the factor back because the request may not have taken effect. If it still reads 1,
  // fm_FastMove flips instead: a press turns 0 into 1 and the next turns it back to 0.
  fm_FastMove = frame_TimeCompression.load() != 1 ? 1 : !fm_FastMove;
}

// Generates one handler per command, named act_ plus the given name, which is how the action table
// refers to it. The float exists only to fit the table's signature and is ignored.
#define ZPH_COMMAND(name, code) \
  void act_##name(float) { command(code); }
// The codes are the values put into input_event, so each must stay unique and keep its number.
// They are not continuous: 3, 41, 52 to 55 and 58 to 63 are not used in this list.
ZPH_COMMAND(auto_pilot, 1)
ZPH_COMMAND(auto_level, 2)
ZPH_COMMAND(select_weapon_prev, 4)
ZPH_COMMAND(select_weapon_next, 5)
ZPH_COMMAND(select_weapon_none, 6)
ZPH_COMMAND(select_weapon_cannon, 7)
ZPH_COMMAND(select_weapon_1, 8)
ZPH_COMMAND(select_weapon_2, 9)
ZPH_COMMAND(select_weapon_3, 10)
ZPH_COMMAND(select_weapon_4, 11)
ZPH_COMMAND(select_weapon_5, 12)
ZPH_COMMAND(select_weapon_6, 13)
ZPH_COMMAND(select_weapon_7, 14)
ZPH_COMMAND(select_weapon_8, 15)
ZPH_COMMAND(select_weapon_9, 16)
ZPH_COMMAND(select_weapon_10, 17)
ZPH_COMMAND(select_weapon_kind_prev, 18)
ZPH_COMMAND(select_weapon_kind_next, 19)
ZPH_COMMAND(select_weapon_same_prev, 20)
ZPH_COMMAND(select_weapon_same_next, 21)
ZPH_COMMAND(select_weapon_aam_prev, 22)
ZPH_COMMAND(select_weapon_aam_next, 23)
ZPH_COMMAND(select_weapon_agm_prev, 24)
ZPH_COMMAND(select_weapon_agm_next, 25)
ZPH_COMMAND(select_weapon_bomb_prev, 26)
ZPH_COMMAND(select_weapon_bomb_next, 27)
ZPH_COMMAND(select_weapon_pod_prev, 28)
ZPH_COMMAND(select_weapon_pod_next, 29)
ZPH_COMMAND(target_next, 30)
ZPH_COMMAND(target_prev, 31)
ZPH_COMMAND(shoot_list, 32)
ZPH_COMMAND(boresight, 33)
ZPH_COMMAND(radar_id_prev, 34)
ZPH_COMMAND(radar_id_next, 35)
ZPH_COMMAND(waypoint_next, 36)
ZPH_COMMAND(fly_home, 37)
ZPH_COMMAND(eject, 38)
ZPH_COMMAND(radar_enable, 39)
ZPH_COMMAND(chaff, 40)
ZPH_COMMAND(end_mission, 42)
ZPH_COMMAND(flare, 43)
ZPH_COMMAND(waypoint_prev, 44)
ZPH_COMMAND(chute, 45)
ZPH_COMMAND(throttle_up, 46)
ZPH_COMMAND(throttle_down, 47)
ZPH_COMMAND(throttle_left_up, 48)
ZPH_COMMAND(throttle_left_down, 49)
ZPH_COMMAND(throttle_right_up, 50)
ZPH_COMMAND(throttle_right_down, 51)
ZPH_COMMAND(radar_mode_prev, 56)
ZPH_COMMAND(radar_mode_next, 57)
ZPH_COMMAND(jettison_current_weapon, 64)
ZPH_COMMAND(salvo_jettison, 65)
ZPH_COMMAND(irst_enable, 66)
ZPH_COMMAND(wingman_tight, 67)
ZPH_COMMAND(wingman_loose, 68)
ZPH_COMMAND(wingman_engage, 69)
ZPH_COMMAND(wingman_attackmytarget, 70)
ZPH_COMMAND(wingman_breakright, 71)
ZPH_COMMAND(wingman_breakleft, 72)
ZPH_COMMAND(wingman_engageattacker, 73)
ZPH_COMMAND(wingman_escort, 74)
ZPH_COMMAND(wingman_cover, 75)
ZPH_COMMAND(wingman_gohome, 76)
#undef ZPH_COMMAND

void act_throttle(float v) {
  // The ends of the lever have dead bands: 0.05 gives exactly 0 and 0.95 the full T_AB detent, so
  // a worn or noisy axis can still reach both ends. Between them the value is scaled without
  // stretching, so 0.5 gives half of T_AB and the output jumps at 0.1 and at 0.9.
  P.throttle = v < 0.1f ? 0.0f : (v > 0.9f ? detent(T_AB) : v * detent(T_AB));
  P.input_flags |= INPUT_THROTTLE;
}
void act_throttle_left(float v) {
  // The single-engine levers scale straight through, without the dead bands of act_throttle: 0.05
  // gives 5 % of T_AB, not 0.
  P.throttle_left = v * detent(T_AB);
  P.input_flags |= INPUT_THROTTLE_LEFT;
}
void act_throttle_right(float v) {
  P.throttle_right = v * detent(T_AB);
  P.input_flags |= INPUT_THROTTLE_RIGHT;
}
// Pastes the prefix in front of each detent name, so prefix throttle_left_ and routine
// throttle_left produce act_throttle_left_off, which calls throttle_left(T_OFF). A new detent
// needs an enum value, a line here and a table row for each prefix.
#define ZPH_DETENTS(prefix, routine)                        \
  void act_##prefix##off(float) { routine(T_OFF); }         \
  void act_##prefix##idle(float) { routine(T_IDLE); }       \
  void act_##prefix##landing(float) { routine(T_LANDING); } \
  void act_##prefix##cruise(float) { routine(T_CRUISE); }   \
  void act_##prefix##mil(float) { routine(T_MIL); }         \
  void act_##prefix##ab(float) { routine(T_AB); }           \
  void act_##prefix##10(float) { routine(T_10); }           \
  void act_##prefix##20(float) { routine(T_20); }           \
  void act_##prefix##25(float) { routine(T_25); }           \
  void act_##prefix##30(float) { routine(T_30); }           \
  void act_##prefix##40(float) { routine(T_40); }           \
  void act_##prefix##50(float) { routine(T_50); }           \
  void act_##prefix##60(float) { routine(T_60); }           \
  void act_##prefix##70(float) { routine(T_70); }           \
  void act_##prefix##75(float) { routine(T_75); }           \
  void act_##prefix##80(float) { routine(T_80); }           \
  void act_##prefix##90(float) { routine(T_90); }
// Each line makes 17 handlers. The prefix ends in an underscore, which keeps act_throttle_left_off
// apart from the axis handler act_throttle_left.
ZPH_DETENTS(throttle_, throttle_main)
ZPH_DETENTS(throttle_left_, throttle_left)
ZPH_DETENTS(throttle_right_, throttle_right)
#undef ZPH_DETENTS

void act_fire_cannon(float) { P.input_flags |= INPUT_FIRE_CANNON; }
void act_fire_current_weapon(float) { P.input_flags |= INPUT_FIRE_WEAPON; }
void act_gear(float) { P.input_flags |= INPUT_GEAR; }
void act_flaps(float) { P.input_flags |= INPUT_FLAPS; }
void act_brake(float) { P.input_flags |= INPUT_BRAKE; }
void act_vent(float) { P.input_flags |= INPUT_VENT; }
void act_inceptor(float) {
  if (session_IsMission) P.input_flags = INPUT_INCEPTOR;
}

void act_camera_cockpit(float) { request_view(VIEW_KIND_COCKPIT); }
void act_camera_pov(float) { request_view(VIEW_KIND_POV); }
void act_camera_fly_by(float) { request_view(VIEW_KIND_FLY_BY); }
void act_camera_target_lock(float) { request_view(VIEW_KIND_TARGET_LOCK); }
void act_camera_wingman(float) { request_view(VIEW_KIND_WINGMAN); }
// The missile and target views can be requested only in a mission; elsewhere these two keys are
// ignored.
void act_camera_missile(float) {
  if (session_IsMission) request_view(VIEW_KIND_MISSILE);
}
void act_camera_target(float) {
  if (session_IsMission) request_view(VIEW_KIND_TARGET);
}
void act_camera_avion_status(float) { request_view(VIEW_KIND_AVION_STATUS); }
void act_camera_avion_horizon(float) { request_view(VIEW_KIND_AVION_HORIZON); }
void act_camera_avion_defense(float) { request_view(VIEW_KIND_AVION_DEFENSE); }
void act_camera_avion_navigation(float) { request_view(VIEW_KIND_AVION_NAVIGATION); }
void act_camera_avion_attack(float) { request_view(VIEW_KIND_AVION_ATTACK); }
void act_camera_avion_stores(float) { request_view(VIEW_KIND_AVION_STORES); }
void act_camera_stick(float) { request_view(VIEW_KIND_STICK); }
void act_camera_throttle(float) { request_view(VIEW_KIND_THROTTLE); }
void act_camera_hud(float) { request_view(VIEW_KIND_HUD); }
// The first press switches to the follow view and keeps its mode. Further presses, with that view
// already current, step through the frame modes 0, 1, 2 and back to 0.
void act_camera_follow(float) {
  if (!view_PlayerViewsOn) return;
  // The mode lives in the outside camera, so without that camera a press can do no more than
  // request the view.
  if (!follow_current() || !cam_Outside) {
    request_view(VIEW_KIND_FOLLOW);
    return;
  }
  int32_t& mode = cam_Outside->params.frame_mode;
  // Also brings a mode outside 0 to 2 back to 0, so the text number below stays within 773 to 775.
  mode = mode >= 2 || mode < 0 ? 0 : mode + 1;
  show_text(773 + mode);
}
// Goes straight to frame mode 2 from any view, where act_camera_follow needs several presses. When
// the follow view is already in that mode it returns early, so the message is not shown again.
void act_camera_cobra(float) {
  if (!view_PlayerViewsOn || !cam_Outside) return;
  if (follow_current() && cam_Outside->params.frame_mode == 2) return;
  request_view(VIEW_KIND_FOLLOW);
  cam_Outside->params.frame_mode = 2;
  // Uses a text of its own: reaching the same mode 2 through act_camera_follow shows 775.
  show_text(776);
}

void act_zoom_in(float) { zoom(-1, false); }
void act_zoom_in_fast(float) { zoom(-1, true); }
void act_zoom_out(float) { zoom(1, false); }
void act_zoom_out_fast(float) { zoom(1, true); }

// Both chat actions ask for the same page; the argument of chat_Open, 0 for all and 1 for the
// squadron, is what separates them.
void act_chat_all(float) {
  ovl_State.request = OVL_PAGE_CHAT;
  chat_Open(0);
}
void act_chat_squadron(float) {
  ovl_State.request = OVL_PAGE_CHAT;
  chat_Open(1);
}
void act_abort_mission(float) {
  // With no aircraft chosen (-1) the key does nothing, not even close the map.
  if (ctrl_AircraftChoice == -1) return;
  // With the map open the key acts as a way back: it closes the map and returns, so a second press
  // is needed to reach the abort menu.
  if (ovl_State.map_shown) {
    ovl_State.current = nullptr;
    ovl_State.map_shown = 0;
    return;
  }
  ovl_State.request = OVL_PAGE_POPUP;
  chat_AbortMenuOpen();
}
// Shares out the sessions with act_player_names: the wingman page opens only in a mission, the
// scores only outside one.
void act_wingman_commands(float) {
  if (session_IsMission) ovl_State.request = OVL_PAGE_COMMANDS;
}
void act_player_names(float) {
  if (!session_IsMission) ovl_State.request = OVL_PAGE_SCORES;
}
void act_squadron_names(float) {
  // Game code 2 allows the names in every case, code 1 only when a squadron is set (not -1). With
  // any other code the key leaves the display as it is.
  if (ctrl_Startup.gamecode == 2 || (ctrl_Startup.gamecode == 1 && ctrl_Startup.squadron != -1))
    ovl_State.squadron = !ovl_State.squadron;
}
void act_recent_messages(float) {
  // Ignored while a page is open, so the list cannot be switched behind it.
  if (ovl_State.current) return;
  ovl_State.recent = !ovl_State.recent;
  // The objectives and key help are switched off on each press, also on the one that hides the
  // messages. The reverse does not hold: the keys for those two leave the message list alone.
  ovl_State.objectives = 0;
  ovl_State.key_help = 0;
}
void act_mission_objectives(float) {
  if (session_IsMission) ovl_State.objectives = !ovl_State.objectives;
}
void act_tactical_map(float) {
  // The map counts as open from the moment map_shown is set, before its page becomes current, so a
  // quick second press already closes it. Closing must clear both fields, since zoom and
  // act_abort_mission look at map_shown alone.
  if (ovl_State.map_shown) {
    ovl_State.current = nullptr;
    ovl_State.map_shown = 0;
    return;
  }
  ovl_State.map_shown = 1;
  ovl_State.request = OVL_PAGE_MAP;
}
void act_score(float) {
  if (!session_IsMission) ovl_State.player_lines = !ovl_State.player_lines;
}
void act_keys(float) { ovl_State.key_help = !ovl_State.key_help; }
void act_pause(float) {
  // Pauses but does not resume: once game_Paused is set, another press returns here. That keeps
  // ovl_PauseStart and the saved camera from being overwritten during a pause. Outside a mission
  // there is no pause.
  if (!session_IsMission || game_Paused) return;
  ovl_State.request = OVL_PAGE_PAUSE;
  game_Paused = 1;
  snd_PauseMixer(1);
  // Records the tick at which the pause began, after the game and the mixer have been stopped.
  ovl_PauseStart = app_TickCount.load();
  ovl_PauseCameraSave();
}
// A lower level is the brighter one, so brightening subtracts. At level 0 a further press changes
// nothing, as hud_step holds the range.
void act_hud_brighten(float) { hud_step(-1); }
void act_hud_darken(float) { hud_step(1); }

}  // namespace

// Each row ties an action's name and number to its handler. The third column is 1 for axes,
// modifiers, triggers, brake, zoom and throttle steps, and 0 for the rest. The numbers are not in
// order (182 is followed by 411), so a row cannot be found by using its number as an index. The
// null row must stay last, as it marks the end. Every handler takes a float, and those without an
// axis ignore it.
const _ACTION_DEF inmap_ActionTable[] = {
    {"SNAPSHOT", 281, 0, act_snapshot},
    {"PARK_CAMERA", 238, 0, act_park_camera},
    {"AUTO_SPIN_CAMERA", 239, 0, act_auto_spin_camera},
    {"TOGGLE_FLIGHT_OVERLAY", 170, 0, act_toggle_flight_overlay},
    {"TOGGLE_ARROWS", 171, 0, act_toggle_arrows},
    {"TOGGLE_COORDS", 172, 0, act_toggle_coords},
    {"TOGGLE_ORDNANCES", 173, 0, act_toggle_ordnances},
    {"TOGGLE_VAPOR", 174, 0, act_toggle_vapor},
    {"ZERO_OUT_CHASE", 289, 0, act_zero_out_chase},
    {"ADD_SCORE", 292, 0, act_add_score},
    {"CTF_WIN", 293, 0, act_ctf_win},
    {"DM_ROUND_OVER", 294, 0, act_dm_round_over},
    {"ENGINE_FRAME_DISPLAY", 299, 0, act_engine_frame_display},
    {"ENGINE_AI_DEBUG", 300, 0, act_engine_ai_debug},
    {"ENGINE_COUNTER_DEBUG", 301, 0, act_engine_counter_debug},
    {"ENGINE_TRIGGER_DEBUG", 302, 0, act_engine_trigger_debug},
    {"ENGINE_CAMP_VAR_DEBUG", 303, 0, act_engine_camp_var_debug},
    {"TRIGGER_PAGE_UP", 304, 0, act_trigger_page_up},
    {"TRIGGER_PAGE_DOWN", 305, 0, act_trigger_page_down},
    {"CTRL", 175, 1, act_ctrl},
    {"SHIFT", 176, 1, act_shift},
    {"ALT", 177, 1, act_alt},
    {"TOGGLE_WINDOWED", 178, 0, act_toggle_windowed},
    {"STICK_UP", 179, 1, act_stick_up},
    {"STICK_DOWN", 180, 1, act_stick_down},
    {"STICK_LEFT", 181, 1, act_stick_left},
    {"STICK_RIGHT", 182, 1, act_stick_right},
    {"CAMERA_UP", 411, 1, act_camera_up},
    {"CAMERA_DOWN", 412, 1, act_camera_down},
    {"CAMERA_LEFT", 409, 1, act_camera_left},
    {"CAMERA_RIGHT", 410, 1, act_camera_right},
    {"RUDDER_LEFT", 183, 1, act_rudder_left},
    {"RUDDER_RIGHT", 184, 1, act_rudder_right},
    {"LOOK_FORWARD", 185, 0, act_look_forward},
    {"LOOK_BACKWARD", 186, 0, act_look_backward},
    {"LOOK_LEFT", 187, 0, act_look_left},
    {"LOOK_RIGHT", 188, 0, act_look_right},
    {"TOGGLE_HUD", 189, 0, act_toggle_hud},
    {"NAV_OVERLAY", 190, 0, act_nav_overlay},
    {"TIME_COMPRESSION", 192, 0, act_time_compression},
    {"SELECT_WEAPON_PREV", 193, 0, act_select_weapon_prev},
    {"SELECT_WEAPON_NEXT", 194, 0, act_select_weapon_next},
    {"SELECT_WEAPON_NONE", 195, 0, act_select_weapon_none},
    {"SELECT_WEAPON_CANNON", 196, 0, act_select_weapon_cannon},
    {"SELECT_WEAPON_1", 197, 0, act_select_weapon_1},
    {"SELECT_WEAPON_2", 198, 0, act_select_weapon_2},
    {"SELECT_WEAPON_3", 199, 0, act_select_weapon_3},
    {"SELECT_WEAPON_4", 200, 0, act_select_weapon_4},
    {"SELECT_WEAPON_5", 201, 0, act_select_weapon_5},
    {"SELECT_WEAPON_6", 202, 0, act_select_weapon_6},
    {"SELECT_WEAPON_7", 392, 0, act_select_weapon_7},
    {"SELECT_WEAPON_8", 393, 0, act_select_weapon_8},
    {"SELECT_WEAPON_9", 394, 0, act_select_weapon_9},
    {"SELECT_WEAPON_10", 395, 0, act_select_weapon_10},
    {"SELECT_WEAPON_KIND_PREV", 338, 0, act_select_weapon_kind_prev},
    {"SELECT_WEAPON_KIND_NEXT", 339, 0, act_select_weapon_kind_next},
    {"SELECT_WEAPON_SAME_PREV", 402, 0, act_select_weapon_same_prev},
    {"SELECT_WEAPON_SAME_NEXT", 403, 0, act_select_weapon_same_next},
    {"SELECT_WEAPON_AAM_PREV", 340, 0, act_select_weapon_aam_prev},
    {"SELECT_WEAPON_AAM_NEXT", 341, 0, act_select_weapon_aam_next},
    {"SELECT_WEAPON_AGM_PREV", 342, 0, act_select_weapon_agm_prev},
    {"SELECT_WEAPON_AGM_NEXT", 343, 0, act_select_weapon_agm_next},
    {"SELECT_WEAPON_BOMB_PREV", 344, 0, act_select_weapon_bomb_prev},
    {"SELECT_WEAPON_BOMB_NEXT", 345, 0, act_select_weapon_bomb_next},
    {"SELECT_WEAPON_POD_PREV", 346, 0, act_select_weapon_pod_prev},
    {"SELECT_WEAPON_POD_NEXT", 347, 0, act_select_weapon_pod_next},
    {"THROTTLE", 203, 1, act_throttle},
    {"THROTTLE_OFF", 204, 0, act_throttle_off},
    {"THROTTLE_IDLE", 205, 0, act_throttle_idle},
    {"THROTTLE_LANDING", 396, 0, act_throttle_landing},
    {"THROTTLE_CRUISE", 397, 0, act_throttle_cruise},
    {"THROTTLE_MIL", 209, 0, act_throttle_mil},
    {"THROTTLE_AB", 210, 0, act_throttle_ab},
    {"THROTTLE_10", 314, 0, act_throttle_10},
    {"THROTTLE_20", 315, 0, act_throttle_20},
    {"THROTTLE_25", 206, 0, act_throttle_25},
    {"THROTTLE_30", 316, 0, act_throttle_30},
    {"THROTTLE_40", 317, 0, act_throttle_40},
    {"THROTTLE_50", 207, 0, act_throttle_50},
    {"THROTTLE_60", 318, 0, act_throttle_60},
    {"THROTTLE_70", 319, 0, act_throttle_70},
    {"THROTTLE_75", 208, 0, act_throttle_75},
    {"THROTTLE_80", 320, 0, act_throttle_80},
    {"THROTTLE_90", 321, 0, act_throttle_90},
    {"THROTTLE_UP", 211, 1, act_throttle_up},
    {"THROTTLE_DOWN", 212, 1, act_throttle_down},
    {"FIRE_CANNON", 259, 1, act_fire_cannon},
    {"FIRE_CURRENT_WEAPON", 213, 1, act_fire_current_weapon},
    {"SALVO_JETTISON", 260, 0, act_salvo_jettison},
    {"JETTISON_CURRENT_WEAPON", 404, 0, act_jettison_current_weapon},
    {"GEAR", 215, 0, act_gear},
    {"FLAPS", 216, 0, act_flaps},
    {"BRAKE", 218, 1, act_brake},
    {"VENT", 217, 0, act_vent},
    {"INCEPTOR", 219, 0, act_inceptor},
    {"CHAFF", 220, 0, act_chaff},
    {"FLARE", 221, 0, act_flare},
    {"AUTO_PILOT", 222, 0, act_auto_pilot},
    {"AUTO_LEVEL", 223, 0, act_auto_level},
    {"FLY_HOME", 225, 0, act_fly_home},
    {"WAYPOINT_PREV", 226, 0, act_waypoint_prev},
    {"WAYPOINT_NEXT", 227, 0, act_waypoint_next},
    {"RADAR_ENABLE", 228, 0, act_radar_enable},
    {"SHOOT_LIST", 229, 0, act_shoot_list},
    {"TARGET_PREV", 230, 0, act_target_prev},
    {"TARGET_NEXT", 231, 0, act_target_next},
    {"RADAR_ID_PREV", 232, 0, act_radar_id_prev},
    {"RADAR_ID_NEXT", 233, 0, act_radar_id_next},
    {"BORESIGHT", 234, 0, act_boresight},
    {"END_MISSION", 236, 0, act_end_mission},
    {"EJECT", 237, 0, act_eject},
    {"CAMERA_COCKPIT", 240, 0, act_camera_cockpit},
    {"CAMERA_POV", 241, 0, act_camera_pov},
    {"CAMERA_FOLLOW", 242, 0, act_camera_follow},
    {"CAMERA_FLY_BY", 243, 0, act_camera_fly_by},
    {"CAMERA_TARGET_LOCK", 244, 0, act_camera_target_lock},
    {"CAMERA_WINGMAN", 245, 0, act_camera_wingman},
    {"CAMERA_MISSILE", 246, 0, act_camera_missile},
    {"CAMERA_TARGET", 247, 0, act_camera_target},
    {"CAMERA_AVION_STATUS", 248, 0, act_camera_avion_status},
    {"CAMERA_AVION_HORIZON", 249, 0, act_camera_avion_horizon},
    {"CAMERA_AVION_DEFENSE", 250, 0, act_camera_avion_defense},
    {"CAMERA_AVION_NAVIGATION", 251, 0, act_camera_avion_navigation},
    {"CAMERA_AVION_ATTACK", 252, 0, act_camera_avion_attack},
    {"CAMERA_AVION_STORES", 253, 0, act_camera_avion_stores},
    {"CAMERA_STICK", 254, 0, act_camera_stick},
    {"CAMERA_THROTTLE", 255, 0, act_camera_throttle},
    {"CAMERA_HUD", 256, 0, act_camera_hud},
    {"ZOOM_IN", 257, 1, act_zoom_in},
    {"ZOOM_IN_FAST", 413, 1, act_zoom_in_fast},
    {"ZOOM_OUT", 258, 1, act_zoom_out},
    {"ZOOM_OUT_FAST", 414, 1, act_zoom_out_fast},
    {"CHAT_ALL", 282, 0, act_chat_all},
    {"CHAT_SQUADRON", 283, 0, act_chat_squadron},
    {"ABORT_MISSION", 284, 0, act_abort_mission},
    {"WINGMAN_COMMANDS", 285, 0, act_wingman_commands},
    {"PLAYER_NAMES", 286, 0, act_player_names},
    {"SQUADRON_NAMES", 287, 0, act_squadron_names},
    {"RECENT_MESSAGES", 288, 0, act_recent_messages},
    {"MISSION_OBJECTIVES", 295, 0, act_mission_objectives},
    {"TACTICAL_MAP", 419, 0, act_tactical_map},
    {"SCORE", 296, 0, act_score},
    {"KEYS", 297, 0, act_keys},
    {"PAUSE", 298, 0, act_pause},
    {"HUD_BRIGHTEN", 290, 0, act_hud_brighten},
    {"HUD_DARKEN", 291, 0, act_hud_darken},
    {"RADAR_MODE_PREV", 310, 0, act_radar_mode_prev},
    {"RADAR_MODE_NEXT", 311, 0, act_radar_mode_next},
    {"WINGMAN_TIGHT", 420, 0, act_wingman_tight},
    {"WINGMAN_LOOSE", 421, 0, act_wingman_loose},
    {"WINGMAN_ENGAGE", 422, 0, act_wingman_engage},
    {"WINGMAN_ATTACKMYTARGET", 423, 0, act_wingman_attackmytarget},
    {"WINGMAN_BREAKRIGHT", 424, 0, act_wingman_breakright},
    {"WINGMAN_BREAKLEFT", 425, 0, act_wingman_breakleft},
    {"WINGMAN_ENGAGEATTACKER", 426, 0, act_wingman_engageattacker},
    {"WINGMAN_ESCORT", 427, 0, act_wingman_escort},
    {"WINGMAN_COVER", 428, 0, act_wingman_cover},
    {"WINGMAN_GOHOME", 429, 0, act_wingman_gohome},
    {"CAMERA_COBRA", 415, 0, act_camera_cobra},
    {"IRST_ENABLE", 416, 0, act_irst_enable},
    {"CHUTE", 235, 0, act_chute},
    {"THROTTLE_LEFT", 261, 1, act_throttle_left},
    {"THROTTLE_LEFT_OFF", 262, 0, act_throttle_left_off},
    {"THROTTLE_LEFT_IDLE", 263, 0, act_throttle_left_idle},
    {"THROTTLE_LEFT_LANDING", 398, 0, act_throttle_left_landing},
    {"THROTTLE_LEFT_CRUISE", 399, 0, act_throttle_left_cruise},
    {"THROTTLE_LEFT_MIL", 267, 0, act_throttle_left_mil},
    {"THROTTLE_LEFT_AB", 268, 0, act_throttle_left_ab},
    {"THROTTLE_LEFT_10", 322, 0, act_throttle_left_10},
    {"THROTTLE_LEFT_20", 323, 0, act_throttle_left_20},
    {"THROTTLE_LEFT_25", 264, 0, act_throttle_left_25},
    {"THROTTLE_LEFT_30", 324, 0, act_throttle_left_30},
    {"THROTTLE_LEFT_40", 325, 0, act_throttle_left_40},
    {"THROTTLE_LEFT_50", 265, 0, act_throttle_left_50},
    {"THROTTLE_LEFT_60", 326, 0, act_throttle_left_60},
    {"THROTTLE_LEFT_70", 327, 0, act_throttle_left_70},
    {"THROTTLE_LEFT_75", 266, 0, act_throttle_left_75},
    {"THROTTLE_LEFT_80", 328, 0, act_throttle_left_80},
    {"THROTTLE_LEFT_90", 329, 0, act_throttle_left_90},
    {"THROTTLE_LEFT_UP", 269, 1, act_throttle_left_up},
    {"THROTTLE_LEFT_DOWN", 270, 1, act_throttle_left_down},
    {"THROTTLE_RIGHT", 271, 1, act_throttle_right},
    {"THROTTLE_RIGHT_OFF", 272, 0, act_throttle_right_off},
    {"THROTTLE_RIGHT_IDLE", 273, 0, act_throttle_right_idle},
    {"THROTTLE_RIGHT_LANDING", 400, 0, act_throttle_right_landing},
    {"THROTTLE_RIGHT_CRUISE", 401, 0, act_throttle_right_cruise},
    {"THROTTLE_RIGHT_MIL", 277, 0, act_throttle_right_mil},
    {"THROTTLE_RIGHT_AB", 278, 0, act_throttle_right_ab},
    {"THROTTLE_RIGHT_10", 330, 0, act_throttle_right_10},
    {"THROTTLE_RIGHT_20", 331, 0, act_throttle_right_20},
    {"THROTTLE_RIGHT_25", 274, 0, act_throttle_right_25},
    {"THROTTLE_RIGHT_30", 332, 0, act_throttle_right_30},
    {"THROTTLE_RIGHT_40", 333, 0, act_throttle_right_40},
    {"THROTTLE_RIGHT_50", 275, 0, act_throttle_right_50},
    {"THROTTLE_RIGHT_60", 334, 0, act_throttle_right_60},
    {"THROTTLE_RIGHT_70", 335, 0, act_throttle_right_70},
    {"THROTTLE_RIGHT_75", 276, 0, act_throttle_right_75},
    {"THROTTLE_RIGHT_80", 336, 0, act_throttle_right_80},
    {"THROTTLE_RIGHT_90", 337, 0, act_throttle_right_90},
    {"THROTTLE_RIGHT_UP", 279, 1, act_throttle_right_up},
    {"THROTTLE_RIGHT_DOWN", 280, 1, act_throttle_right_down},
    {nullptr, 0, 0, nullptr},
};
