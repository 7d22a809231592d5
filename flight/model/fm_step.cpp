// The ZEPHR class's flight step: the player object's helpers, the controls and commands around the physics step,
// the flat spin and the position of the drag chute.
#include <cmath>

#include "flight/model/ap.h"
#include "flight/model/eject.h"
#include "flight/model/fm.h"
#include "flight/model/fm_class.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/fcam_plane.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "shell/fmat.h"
#include "shell/input_packet.h"
#include "shell/rnd.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "world/dcb.h"

// Moves the player's aircraft on by one tick. fm_FlightStep takes the object over into the plane,
// applies the input or holds the controls off, runs the physics and the flat spin, and passes the
// result back to the object. The input helpers work mainly through mode flags and actuator or
// throttle targets rather than positions, so they must run before fm_PhysicsStep. Both hook tables
// may have empty entries, and each is tested before it is called.
_FM_STEP_HOOKS fm_StepHooks;

namespace {

_PLAYER_DCB* player() { return static_cast<_PLAYER_DCB*>(Player.object); }

void trigger(uint16_t a, uint16_t b) {
  if (fm_Hooks.queue_player_trigger) fm_Hooks.queue_player_trigger(a, b);
}

// Engine 0 is the left and 1 the right; 2 for |which| moves both. The target stays within 0 and
// 1.85, so a step of 0.1 from 1.8 ends at 1.85.
void throttles(_PLANE* p, int which, float delta) {
  for (int i = 0; i < 2; ++i) {
    if (which != 2 && which != i) continue;
    float& t = p->engines[i].throttle_target;
    t += delta;
    if (t < 0) t = 0;
    if (t > 1.85f) t = 1.85f;
  }
}

// Asking for the active mode switches it off. Changing straight from one mode to the other also
// goes through ap_Reset, so the new mode does not start from the old one's state.
void toggle_autopilot(_PLAYER_DCB* o, uint8_t mode) {
  if (!o) return;
  if (o->autopilot_mode == mode) {
    o->autopilot_mode = 0;
  } else {
    o->autopilot_mode = mode;
    ap_Reset();
  }
}

// The commands that act also while the pilot's controls are off.
bool common_command(_PLANE* p, _PLAYER_DCB* o, int32_t code) {
  (void)p;
  switch (code) {
    // These codes count as handled even if their condition fails; otherwise command would pass
    // them on to the weapons.
    case FM_CMD_EJECT:
      if (session_IsMission) eject_Start(o);
      return true;
    case FM_CMD_DISPLAY_STATE:
      if (fm_StepHooks.display_state) fm_StepHooks.display_state(3);
      return true;
    case FM_CMD_END_MISSION:
      if (o && o->hit_points > 0) {
        frame_SelectOverlayPage(4);
        player_Crash();
        if (fm_StepHooks.clear_warnings) fm_StepHooks.clear_warnings();
        if (!session_IsServer && fm_StepHooks.leave) fm_StepHooks.leave();
      }
      return true;
    default: return false;
  }
}

void command(_PLANE* p, _PLAYER_DCB* o, int32_t code) {
  // Code 0 means no command in this packet.
  if (code == 0 || common_command(p, o, code)) return;
  switch (code) {
    case FM_CMD_AUTO_PILOT: toggle_autopilot(o, 2); break;
    case FM_CMD_AUTO_LEVEL: toggle_autopilot(o, 1); break;
    // Uses the same mode as the autopilot command, so either of the two switches off what the
    // other switched on.
    case FM_CMD_FLY_HOME: toggle_autopilot(o, 2); break;
    case FM_CMD_RADAR_ENABLE: player_ToggleRadar(); break;
    case FM_CMD_CHUTE: fm_ChuteCommand(); break;
    case FM_CMD_THROTTLE_UP: throttles(p, 2, p->params.engine.throttle_rate); break;
    case FM_CMD_THROTTLE_DOWN: throttles(p, 2, -p->params.engine.throttle_rate); break;
    case FM_CMD_THROTTLE_LEFT_UP: throttles(p, 0, p->params.engine.throttle_rate); break;
    case FM_CMD_THROTTLE_LEFT_DOWN: throttles(p, 0, -p->params.engine.throttle_rate); break;
    case FM_CMD_THROTTLE_RIGHT_UP: throttles(p, 1, p->params.engine.throttle_rate); break;
    case FM_CMD_THROTTLE_RIGHT_DOWN: throttles(p, 1, -p->params.engine.throttle_rate); break;
    case FM_CMD_RADAR_MODE_PREV:
      if (fm_Hooks.display_mode_set) fm_Hooks.display_mode_set(2, 0);
      break;
    case FM_CMD_RADAR_MODE_NEXT:
      if (fm_Hooks.display_mode_set) fm_Hooks.display_mode_set(1, 0);
      break;
    case FM_CMD_SALVO_JETTISON:
      // Starts the sequence only with the gear up, none already running and the weapons' consent.
      // controls_off sets it back to 0.
      if (o && o->gear_up && !fm_State.jettison_sequence && fm_StepHooks.can_jettison && fm_StepHooks.can_jettison())
        fm_State.jettison_sequence = 1;
      break;
    case FM_CMD_IRST_ENABLE:
      if (!fm_Failed(FM_SYS_INFRARED) && (p->mode_flags & FM_IR_TOGGLE)) {
        // The radar is cleared whichever way the infrared is switched.
        p->mode_flags ^= FM_IR_ON;
        if (o) o->radar = 0;
        if (fm_Hooks.display_mode_set) fm_Hooks.display_mode_set(3, (p->mode_flags & FM_IR_ON) ? 1 : 0);
      }
      break;
    default:
      // Ten consecutive codes, handed on as 0 to 9.
      if (code >= FM_CMD_WINGMAN_FIRST && code <= FM_CMD_WINGMAN_FIRST + 9) {
        if (player_Hooks.queue_wing_command)
          player_Hooks.queue_wing_command(static_cast<uint16_t>(code - FM_CMD_WINGMAN_FIRST));
      } else if (fm_StepHooks.weapon_command) {
        // Weapon selection, targets, waypoints and countermeasures belong to the weapons.
        fm_StepHooks.weapon_command(code, o ? o->gear_up : 0);
      }
      break;
  }
}

void gear_toggle(_PLANE* p) {
  // On the ground the first branch is barred, so the command can only confirm that the gear is
  // down. Flaps go with the gear in both directions, and both branches end the automatic gear. A
  // gear target of 1 is retracted, 0 extended.
  if ((p->mode_flags & FM_GEAR_COMMANDED) && !(p->mode_flags & FM_ON_GROUND)) {
    p->mode_flags |= FM_GEAR_RETRACTED;
    p->mode_flags &= ~(FM_AUTO_GEAR | FM_GEAR_COMMANDED | FM_FLAPS_DOWN);
    p->gear.target = 1;
    p->flaps.target = 0;
    fm_PlaySetEntry(0, 0, 4, 255);
    fm_PlaySetEntry(0, 0, 3, 70);
    trigger(0, 5);
    trigger(0, 1);
  } else {
    p->mode_flags &= ~FM_AUTO_GEAR;
    p->mode_flags |= FM_GEAR_COMMANDED | FM_FLAPS_DOWN;
    p->gear.target = 0;
    p->flaps.target = 1;
    fm_PlaySetEntry(0, 0, 4, 255);
    fm_PlaySetEntry(0, 0, 3, 70);
    trigger(0, 4);
    trigger(0, 0);
  }
}

void flag_controls(_PLANE* p, const _INPUT_PACKET* input) {
  const _INPUT_PACKET& in = *input;
  uint32_t f = in.input_flags;
  // The single-engine values come after the common one, so they win if a packet carries both.
  if (f & INPUT_THROTTLE) p->engines[0].throttle_target = p->engines[1].throttle_target = in.throttle;
  if (f & INPUT_THROTTLE_LEFT) p->engines[0].throttle_target = in.throttle_left;
  if (f & INPUT_THROTTLE_RIGHT) p->engines[1].throttle_target = in.throttle_right;
  // Brakes.
  if (fm_Failed(FM_SYS_AIR_BRAKES)) {
    // With failed brakes the wheel brakes are released and the air brake is held partly out,
    // whatever the input says.
    p->mode_flags &= ~(FM_WHEEL_BRAKES | FM_PARKING_BRAKE);
    p->air_brake.target = 0.3f;
  } else if (p->mode_flags & FM_PARKING_BRAKE) {
    // Only the brake without the control key releases the parking brake; the combination that set
    // it leaves it on.
    if ((f & INPUT_BRAKE) && !(f & INPUT_CTRL)) {
      p->mode_flags &= ~(FM_WHEEL_BRAKES | FM_PARKING_BRAKE);
      p->air_brake.target = 0;
    }
  } else if (f & INPUT_BRAKE) {
    p->mode_flags |= (f & INPUT_CTRL) ? (FM_WHEEL_BRAKES | FM_PARKING_BRAKE) : FM_WHEEL_BRAKES;
    p->air_brake.target = 1;
  } else {
    p->mode_flags &= ~FM_WHEEL_BRAKES;
    p->air_brake.target = 0;
  }
  if (f & INPUT_INCEPTOR) p->mode_flags ^= FM_THRUST_BORNE;
  // The automatic gear goes up once the aircraft is clear of the ground and fast enough.
  bool toggle = (f & INPUT_GEAR) != 0;
  if (settings_Current.gear && !fm_Failed(FM_SYS_GEAR) && (p->mode_flags & FM_AUTO_GEAR) &&
      !(p->mode_flags & FM_ON_GROUND) && (p->mode_flags & FM_GEAR_DOWN) &&
      p->height_above_ground >= p->params.auto_gear_height && p->speed >= p->params.auto_gear_speed) {
    toggle = true;
    // Makes the automatic retraction happen once; gear_toggle would otherwise be asked again in a
    // later step.
    p->mode_flags &= ~FM_AUTO_GEAR;
  }
  if (toggle) gear_toggle(p);
  // Runs after gear_toggle and sees its result: if the same packet raises the gear, which clears
  // the flap flag, the flap key puts the flaps down again.
  if (f & INPUT_FLAPS) {
    if (p->mode_flags & FM_FLAPS_DOWN) {
      p->mode_flags &= ~FM_FLAPS_DOWN;
      p->flaps.target = 0;
      fm_PlaySetEntry(0, 0, 3, 70);
      trigger(0, 1);
    } else {
      p->mode_flags |= FM_FLAPS_DOWN;
      p->flaps.target = 1;
      trigger(0, 0);
    }
  }
  // Decided for each engine from where its intake is now, not from its target: one at 0.4 on its
  // way to open is sent back to 0.
  if (f & INPUT_VENT)
    for (_FM_ENGINE& e : p->engines) e.intake_target = e.intake >= 0.001f ? 0.0f : 1.0f;
  // Quick views from an outside view: forward (the look up over the nose), back, left and right of the cockpit
  // look slots, carried out by the frame's view-slot request.
  if ((f & INPUT_QUICK_VIEWS) && !(view_Flags & VIEW_OWN_COCKPIT)) {
    static const int32_t kQuick[4] = {VIEW_KIND_LOOK_UP, VIEW_KIND_LOOK_BACK, VIEW_KIND_LOOK_LEFT,
                                      VIEW_KIND_LOOK_RIGHT};
    // Four neighbouring flag bits from 0x400000 upwards match the order of kQuick, so neither can
    // be reordered alone.
    for (int i = 0; i < 4; ++i)
      if ((f & (0x400000u << i)) && view_Slots[kQuick[i]]) view_SetRequestedSlot(view_Slots[kQuick[i]]);
  }
}

void controls_off(_PLANE* p, _PLAYER_DCB* o, int32_t code) {
  fm_State.jettison_sequence = 0;
  if (o) o->autopilot_mode = 0;
  // Other commands are dropped while the controls are off. The targets below are written again on
  // each such step, so nothing set earlier can keep the engines or brakes on.
  if (code == FM_CMD_EJECT || code == FM_CMD_DISPLAY_STATE || code == FM_CMD_END_MISSION) common_command(p, o, code);
  for (_FM_ENGINE& e : p->engines) {
    e.throttle_target = 0;
    e.intake_target = 1;
  }
  p->mode_flags &= ~(FM_WHEEL_BRAKES | FM_PARKING_BRAKE | FM_THRUST_BORNE | FM_FLAPS_DOWN);
  p->air_brake.target = 0;
  p->canopy.target = 0;
  p->flaps.target = 0;
}

void spin(_PLANE* p) {
  if ((p->mode_flags & FM_THRUST_BORNE) || (p->mode_flags & FM_ON_GROUND)) {
    p->mode_flags &= ~FM_SPINNING;
    for (_FM_ENGINE& e : p->engines) e.flame_status = FM_FLAME_OK;
    return;
  }
  if (!settings_Current.flat) return;
  const uint32_t pilot = FM_PILOT_CONTROLS | FM_NO_INPUT | FM_SPINNING | FM_PILOTLESS | FM_THRUST_BORNE;
  if (!(p->mode_flags & FM_SPINNING)) {
    // Of the flags in the mask only FM_PILOT_CONTROLS may be set. The up axis must also have a
    // vertical part above 0.8, a tilt of less than about 37 degrees, so a steeply banked or
    // inverted aircraft does not enter the spin.
    if ((p->mode_flags & pilot) == FM_PILOT_CONTROLS && p->frame.orientation.row[1].y > 0.8f &&
        p->angle_of_attack > 80.0f) {
      p->mode_flags |= FM_SPINNING;
      // The rate starts at 0 and first grows on the next step, since this branch returns before
      // the turning below.
      p->spin_rate = 0;
      p->spin_acceleration = p->params.spin_acceleration;
      if (settings_Current.flameouts)
        for (_FM_ENGINE& e : p->engines) e.flame_status = FM_FLAME_DAMAGED;
    }
    return;
  }
  float limit = p->params.spin_rate_limit;
  p->spin_rate += p->spin_acceleration;
  // Limited on both sides because the acceleration may have either sign; the limit itself must not
  // be negative.
  if (p->spin_rate > limit) p->spin_rate = limit;
  if (p->spin_rate < -limit) p->spin_rate = -limit;
  fmat_LevelPartly(&p->frame.orientation, 0.003f);
  fmat_RotateAboutUpNeg(&p->frame.orientation, p->spin_rate);
}

}  // namespace

void fm_RampLevel(_PLAYER_DCB* o) {
  if (!o || o->level_step == 0) return;
  int32_t v = o->level + o->level_step;
  // The ramp ends at 0 or at 32 and above: from 31 a step of 1 stores 32 and stops. The clamp
  // keeps the sum within the byte.
  if (v <= 0 || v >= 32) o->level_step = 0;
  o->level = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void fm_DecayShake(_PLAYER_DCB* o) {
  if (!o) return;
  for (int32_t& s : o->shake) {
    // Loses an eighth per call: 800 becomes 700, then 613. The shift gives 0 for positive values
    // below 8, which would never fade, so small remainders are cut to 0.
    s -= s >> 3;
    if (s >= -8 && s <= 8) s = 0;
  }
}

void fm_ShakePlayer() {
  _PLAYER_DCB* o = player();
  if (!o) return;
  uint32_t r = rnd_RotateNext();
  // One random number serves all entries, so they get the same push, between -15 and 16 times
  // 0x10000. It adds to what fm_DecayShake has left over.
  for (int32_t& s : o->shake) s += static_cast<int32_t>((r & 31) - 15) * 0x10000;
  if (view_Flags & 0x100) {
    // From the cockpit the look is jolted too: pitch by a fixed amount in one direction, yaw by a
    // random one to either side.
    view_Look.pitch -= 0x300000;
    view_Look.yaw -= static_cast<int32_t>((r & 63) - 31) * 0x10000;
  }
}

void fm_ObjectSpeed(DCB* object) {
  _CLIENT_DCB* c = dcb_Long(object);
  if (!c) return;
  // Worked in doubles since the squares of 16.16 words would overflow 32 bits. A direction of 3, 4
  // and 0 gives a speed of 5, stored as 0x50000.
  double x = c->direction.x / 65536.0, y = c->direction.y / 65536.0, z = c->direction.z / 65536.0;
  c->speed = static_cast<int32_t>(std::sqrt(x * x + y * y + z * z) * 65536.0);
}

void fm_FlightStep(const _INPUT_PACKET* input) {
  _PLANE* p = Plane.instance;
  _PLAYER_DCB* o = player();
  if (!p || !o) return;
  fm_RampLevel(o);
  fm_DecayShake(o);
  fcam_ObjectToPlane(o, p);
  if (!(p->mode_flags & FM_PILOT_CONTROLS)) {
    controls_off(p, o, input->input_event);
  } else {
    command(p, o, input->input_event);
    if (input->input_flags) flag_controls(p, input);
    // A pending view-menu request: the buttons and the hot spot under the cockpit cursor.
    if (input->mouse_buttons && fm_StepHooks.view_menu_open)
      fm_StepHooks.view_menu_open(input->mouse_buttons, input->cursor_hotspot);
  }
  fm_PhysicsStep(input);
  // The factor is 16.16 fixed point: 1 with the radar on, about 0.65 with it off.
  o->range_factor = o->radar ? 0x10000 : 0xa666;
  // Turns the attitude the physics has just produced, and must come before the copy back or the
  // object would show the spin one step late.
  spin(p);
  fcam_PlaneToObject(p, o);
  // The speed word: the length of the velocity in world units per tick, the same number that fm_ObjectSpeed
  // makes of the direction words.
  o->speed = static_cast<int32_t>(std::lround(static_cast<double>(p->speed) * 3.281 * 4096.0));
  fm_ChutePlace();
}
