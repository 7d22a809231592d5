// The aircraft's looks and sounds: the part poses from the actuators, the engine sound and warnings, and the draw
// routine of aircraft objects.
#include <cmath>
#include <initializer_list>

#include "flight/model/fm.h"
#include "flight/model/level_sounds.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "graphics/fcam.h"
#include "graphics/hw3d.h"
#include "graphics/terrain.h"
#include "shell/settings.h"
#include "sound/snd_emit.h"
#include "world/dcb.h"
#include "world/dcb_draw.h"
#include "world/fx.h"
#include "world/pak.h"
#include "world/pib.h"

// Turns the state of the aircraft instance into part angles, engine sound and drawing. While a
// model is drawn, dcb_AnimPlayerAircraft works out which level of detail is in hand and leaves it
// in g_pose_lod around the call of plane_PoseParts; fm_PosePartsSlot takes no argument and reads
// the level from there for fm_PoseParts. fm_EngineSound works apart from drawing: it derives
// volume and pitch from the engines and keeps one looping emitter on the player object. The
// globals here carry the sound state from one call to the next, so fm_ResetRunState has to clear
// them between runs.
int32_t fm_EngineVolume;
int32_t fm_EnginePitch;
// -1 means that no state has been seen yet. The first call of fm_EngineSound with the afterburners
// off then plays no switch-off sound, because that one needs a previous value of 1.
int32_t fm_Afterburning = -1;

void fm_ResetRunState() {
  fm_EngineVolume = fm_EnginePitch = 0;
  fm_Afterburning = -1;
  fm_FastMove = 0;
}

namespace {
// World units within which the engine is heard (20,000 feet).
constexpr int32_t kEngineRange = 20000 * 4096;
// Below this height over the highest terrain corner an aircraft casts its shadow.
constexpr int32_t kShadowHeight = 0xc80000;
// The level of detail the renderer poses, while the aircraft animation runs; 0 otherwise.
int32_t g_pose_lod;
}  // namespace

namespace {

// Named-part slots of the class's model.
enum : int32_t {
  // The values index the model's named parts, so they must agree with the model data. fm_PoseParts
  // also uses slots 17, 18, 20 and 22, which have no name here.
  POSE_FLAP_LEFT = 3,
  POSE_FLAP_RIGHT = 4,
  POSE_ELEVATOR_LEFT = 5,
  POSE_ELEVATOR_RIGHT = 6,
  POSE_CANOPY = 7,
  POSE_RUDDER_LEFT = 9,
  POSE_RUDDER_RIGHT = 10,
  POSE_AILERON_LEFT = 11,
  POSE_AILERON_RIGHT = 12,
  POSE_GEAR_FRONT = 13,
  POSE_GEAR_BACK_LEFT = 15,
  POSE_GEAR_BACK_RIGHT = 16,
  POSE_BRAKE_TOP = 24,
  POSE_BRAKE_BOTTOM = 25,
  POSE_BLACK_INTERIOR = 27,
  POSE_VAPOR = 31,
  POSE_EXHAUST_LEFT = 41,
  POSE_EXHAUST_RIGHT = 42,
  POSE_HEAT_LEFT = 44,
  POSE_HEAT_RIGHT = 45,
};

// The mask keeps 25 bits, so a negative angle wraps to the top of the range instead of staying
// negative: 0.5 of -0x100000 is -0x80000, which becomes 0x1f80000.
int32_t scaled(float f, int32_t angle) {
  return static_cast<int32_t>(static_cast<int64_t>(std::lround(f * static_cast<float>(angle))) & 0x1ffffff);
}

// A slot without a part is skipped, so a model need not have them all. Yaw and roll keep their
// values.
void pose_pitch(int32_t slot, float f, int32_t angle) {
  if (_PAK_PART* part = dcb_GetModelPart(slot)) part->pitch = scaled(f, angle);
}

void pose_triple(int32_t slot, float f, const int32_t* triple) {
  if (_PAK_PART* part = dcb_GetModelPart(slot)) {
    part->yaw = scaled(f, triple[0]);
    part->pitch = scaled(f, triple[1]);
    part->roll = scaled(f, triple[2]);
  }
}

// A surface deflected by |position| along its positive triple above -0.0001, else its negative one.
void pose_surface(int32_t slot, float position, const int32_t (*triples)[3]) {
  // The sign only picks the triple, hence the absolute value for the scale: -0.5 gives half of
  // triples[1], whose angles already describe the full negative deflection.
  pose_triple(slot, std::fabs(position), position > -0.0001f ? triples[0] : triples[1]);
}

void show(int32_t slot, bool shown) {
  if (_PAK_PART* part = dcb_GetModelPart(slot)) {
    if (shown)
      part->flags &= static_cast<uint8_t>(~PAK_PART_HIDDEN);
    else
      part->flags |= PAK_PART_HIDDEN;
  }
}

}  // namespace

void fm_PoseParts(int32_t lod) {
  const _PLANE* p = Plane.instance;
  if (!p || lod > 2) return;
  const _FM_PARAMS& k = p->params;
  pose_pitch(POSE_CANOPY, p->canopy.position, k.canopy_angle);
  // One actuator moves both plates. The top angle is negated, so parameters of like sign swing the
  // plates in opposite directions.
  pose_pitch(POSE_BRAKE_TOP, p->air_brake.position, -k.top_brake_angle);
  pose_pitch(POSE_BRAKE_BOTTOM, p->air_brake.position, k.bottom_brake_angle);
  // gear_toggle sends the gear towards 1 to retract it, so these are the angles of the folded
  // gear. With neither flag set the gear parts keep the angles they had.
  if ((p->mode_flags & FM_GEAR_UP) || (p->mode_flags & FM_CRASHED)) {
    // Six angles in pairs of pitch and roll: front, back left, back right.
    const int32_t* g = k.gear_angles;
    // The unnamed slots take the front pair and so move with the front gear. The braces turn the
    // enumerator into an int32_t because a braced list in a range-for needs one element type.
    for (int32_t slot : {int32_t{POSE_GEAR_FRONT}, 17, 18, 20, 22}) {
      if (_PAK_PART* part = dcb_GetModelPart(slot)) {
        part->pitch = scaled(p->gear.position, g[0]);
        part->roll = scaled(p->gear.position, g[1]);
      }
    }
    if (_PAK_PART* part = dcb_GetModelPart(POSE_GEAR_BACK_LEFT)) {
      part->pitch = scaled(p->gear.position, g[2]);
      part->roll = scaled(p->gear.position, g[3]);
    }
    if (_PAK_PART* part = dcb_GetModelPart(POSE_GEAR_BACK_RIGHT)) {
      part->pitch = scaled(p->gear.position, g[4]);
      part->roll = scaled(p->gear.position, g[5]);
    }
  }
  // Hidden only when the gear is practically in; the margin lets a position just short of 1 count
  // as retracted.
  show(POSE_BLACK_INTERIOR, p->gear.position < 0.999f);
  // The first index of surface_angles is the surface: 0 flaps, 1 elevator, 2 aileron, 3 rudder.
  // For the flaps the second index is the side; for aileron and rudder it is the direction of
  // deflection.
  pose_triple(POSE_FLAP_LEFT, p->flaps.position, k.surface_angles[0][0]);
  pose_triple(POSE_FLAP_RIGHT, p->flaps.position, k.surface_angles[0][1]);
  pose_surface(POSE_AILERON_LEFT, p->aileron.position, k.surface_angles[2]);
  // The negated position makes the ailerons oppose each other: at 0.5 the left one gets half of
  // the positive triple and the right one half of the negative triple.
  pose_surface(POSE_AILERON_RIGHT, -p->aileron.position, k.surface_angles[2]);
  // The elevators use just the pitch of the positive triple. A negative position reverses it
  // through the sign, with no second triple.
  pose_pitch(POSE_ELEVATOR_LEFT, p->elevator.position, k.surface_angles[1][0][1]);
  pose_pitch(POSE_ELEVATOR_RIGHT, p->elevator.position, k.surface_angles[1][0][1]);
  pose_surface(POSE_RUDDER_LEFT, p->rudder.position, k.surface_angles[3]);
  pose_surface(POSE_RUDDER_RIGHT, p->rudder.position, k.surface_angles[3]);
  // Each product is zero without a flame, so a turbine that merely turns does not bring out the
  // vapour part.
  float vapour = p->engines[0].turbine_flow * p->engines[0].flame + p->engines[1].turbine_flow * p->engines[1].flame;
  show(POSE_VAPOR, vapour > 0);
  const int32_t heat[2] = {POSE_HEAT_LEFT, POSE_HEAT_RIGHT};
  const int32_t exhaust[2] = {POSE_EXHAUST_LEFT, POSE_EXHAUST_RIGHT};
  for (int i = 0; i < 2; ++i) {
    bool on = p->engines[i].afterburner_flow > 0 && p->engines[i].flame > 0;
    show(heat[i], on);
    show(exhaust[i], on);
  }
}

void fm_PosePartsSlot() { fm_PoseParts(g_pose_lod); }

void dcb_AnimPlayerAircraft(DCB* object) {
  if (!object || !object->model) return;
  // The renderer set the part context to the level it draws: find its number.
  int32_t lod = 0;
  // The first part record identifies a level. If none matches, the level stays 0.
  for (uint32_t l = 0; l < object->model->lod_count; ++l)
    if (pak_GetPartRecord(object->model, static_cast<int32_t>(l), 0) == dcb_PartContext.first_part) {
      lod = static_cast<int32_t>(l);
      break;
    }
  // Set only around plane_PoseParts and cleared afterwards, so a call of fm_PosePartsSlot from
  // elsewhere poses as level 0.
  g_pose_lod = lod;
  // The own aircraft carries its store models through the draw.
  if (object == Player.object && fm_Hooks.show_stores) fm_Hooks.show_stores(lod);
  plane_PoseParts();
  g_pose_lod = 0;
}

void fm_EngineSound() {
  const _PLANE* p = Plane.instance;
  if (!p) return;
  // The mask looks at bits 0, 2 and 3 and wants just bit 0 set; bit 1 does not matter. Flags of 3
  // pass, flags of 5 do not.
  if ((p->mode_flags & 0xd) == 1 && fm_Hooks.lamps_update) fm_Hooks.lamps_update();
  const _FM_ENGINE* e = p->engines;
  if (settings_Current.cockpit_cues &&
      (e[0].flame_status == FM_FLAME_INTERMITTENT || e[0].flame_status == FM_FLAME_STALLED ||
       e[1].flame_status == FM_FLAME_INTERMITTENT || e[1].flame_status == FM_FLAME_STALLED))
    fm_PlaySetEntry(1, 0x0d, 0x48, 0x80);
  // Stays silent without pilot controls. Otherwise the curve value is scaled by the mean of both
  // flames: a curve value of 200 with one flame at 1 and the other at 0 gives 100.
  float volume = 0;
  if (p->mode_flags & FM_PILOT_CONTROLS)
    volume =
        util_CurveLookup(p->max_turbine_flow, p->params.engine_volume.points, p->params.engine_volume.count, nullptr) *
        (e[0].flame + e[1].flame) * 0.5f;
  fm_EngineVolume = static_cast<int32_t>(volume);
  // The flames have no part in the pitch, which follows the turbine flow alone.
  fm_EnginePitch = static_cast<int32_t>(
      util_CurveLookup(p->max_turbine_flow, p->params.engine_pitch.points, p->params.engine_pitch.count, nullptr));
  int32_t afterburning = (e[0].afterburner_flow >= 0.1f || e[1].afterburner_flow >= 0.1f) ? 1 : 0;
  // Sounds are played on a change, not on each call.
  if (afterburning != fm_Afterburning) {
    if (afterburning)
      fm_PlaySetEntry(0, 0, 0x4a, 255);
    else if (fm_Afterburning == 1)
      fm_PlaySetEntry(0, 0x13, 0x4a, 255);
    fm_Afterburning = afterburning;
  }
  auto* o = static_cast<_PLAYER_DCB*>(Player.object);
  if (!o) return;
  // The level's engine loop for the state and the view: outside or in the cockpit.
  bool cockpit = (view_Flags & 0x100) != 0;
  int32_t which = afterburning ? (cockpit ? LEVEL_SND_AB_COCKPIT : LEVEL_SND_AB_OUTSIDE)
                               : (cockpit ? LEVEL_SND_DRY_COCKPIT : LEVEL_SND_DRY_OUTSIDE);
  _EMITTER_REQUEST r{};
  r.position[0] = static_cast<int32_t>(o->position.x);
  r.position[1] = o->position.y;
  r.position[2] = static_cast<int32_t>(o->position.z);
  r.velocity[0] = o->displacement.x;
  r.velocity[1] = o->displacement.y;
  r.velocity[2] = o->displacement.z;
  // A handle of 0 or less means no emitter. One is made only if the level has a loop for the
  // present state, and the sound_id of -1 forces the block below to hand over the sample.
  if (o->emitter <= 0 && level_EngineSounds[which]) {
    o->emitter = static_cast<int32_t>(snd_AddEmitter(0, 0x01, kEngineRange, r.position, r.velocity));
    o->sound_id = -1;
  }
  if (o->emitter <= 0) return;
  r.handle = static_cast<uint32_t>(o->emitter);
  // Clamped because the field is one byte: 300 would otherwise wrap to 44.
  r.volume = static_cast<uint8_t>(fm_EngineVolume > 255 ? 255 : (fm_EngineVolume < 0 ? 0 : fm_EngineVolume));
  r.max_volume = 255;
  r.rate = fm_EnginePitch;
  r.mask = 0x01 | 0x02 | 0x10 | 0x20 | 0x40;
  // The sample and its mask bit 0x04 go along only when the state or the view selects another
  // loop.
  if (o->sound_id != which) {
    r.sample = level_EngineSounds[which];
    r.mask |= 0x04;
    o->sound_id = which;
  }
  snd_UpdateEmitter(&r);
}

void player_DrawAircraft(DCB* object) {
  if (!object) return;
  // The own aircraft is not drawn from its cockpit.
  bool own = object == Player.object;
  if (own && (view_Flags & 0x100)) return;
  // At 4096 units to the foot the limit is 3200 feet. The shadow is drawn before the aircraft.
  if (object->position.y - terrain_MaxCornerHeight(&object->position) < kShadowHeight) dcb_DrawShadow(object);
  dcb_Draw(object);
  // Counterpart of show_stores in dcb_AnimPlayerAircraft, so it must wait until dcb_Draw is done
  // with the store models.
  if (own && fm_Hooks.restore_stores) fm_Hooks.restore_stores();
  // The exhaust plume is the plug-in's: only the hardware renderer draws it.
  if (own && hw3d_Active) {
    fx_UpdatePlume();
    fx_DrawPlume(object);
  }
  // The class's debug axes show the flight model's own instance: the own aircraft only.
  if (own && player_Hooks.flight_overlay && player_Hooks.flight_overlay()) plane_DrawDebugAxes();
}

namespace {

// The vector is not normalised: a direction of length 1 gives a line of the stated length, the
// velocity a line that grows with speed. A negative length draws backwards.
void line(const _FVEC& from, const _FVEC& along, float length, int32_t colour) {
  const _FVEC to = {from.x + along.x * length, from.y + along.y * length, from.z + along.z * length};
  fcam_DebugHooks.draw_line(&from, &to, colour);
}

}  // namespace

void fm_DrawDebugAxes() {
  const _PLANE* p = Plane.instance;
  if (!p || !fcam_DebugHooks.draw_line) return;
  const _FVEC& o = p->frame.position;
  const _FVEC& right = p->frame.orientation.row[0];
  const _FVEC& up = p->frame.orientation.row[1];
  const _FVEC& forward = p->frame.orientation.row[2];
  // The body axes, 10 m each.
  line(o, right, 10.0f, FM_DEBUG_RIGHT);
  line(o, up, 10.0f, FM_DEBUG_UP);
  line(o, forward, 10.0f, FM_DEBUG_FORWARD);
  // A cube of 1 m about the origin along the body axes: its twelve edges.
  for (int32_t axis = 0; axis < 3; ++axis) {
    // Each pass draws the four edges parallel to one axis, with the other two taken in cyclic
    // order: for axis 2 these are 0 and 1.
    const _FVEC& a = p->frame.orientation.row[axis];
    const _FVEC& b = p->frame.orientation.row[(axis + 1) % 3];
    const _FVEC& c = p->frame.orientation.row[(axis + 2) % 3];
    for (float sb : {-0.5f, 0.5f})
      for (float sc : {-0.5f, 0.5f}) {
        // The edge starts half a metre behind the origin along its own axis, so a length of 1 ends
        // half a metre ahead.
        const _FVEC corner = {o.x - a.x * 0.5f + b.x * sb + c.x * sc, o.y - a.y * 0.5f + b.y * sb + c.y * sc,
                              o.z - a.z * 0.5f + b.z * sb + c.z * sc};
        line(corner, a, 1.0f, FM_DEBUG_CUBE);
      }
  }
  line(o, p->velocity, 10.0f, FM_DEBUG_VELOCITY);
  line(o, forward, p->forward_speed * 10.0f, FM_DEBUG_VELOCITY);
  line(o, up, p->lift * 100.0f, FM_DEBUG_LIFT);
  line(o, p->airflow, p->parasitic_drag * -25.0f, FM_DEBUG_DRAG);
}
