// Named-part queries of the draw under way, and the part-animation routines chosen by a model's animation type.
#include <initializer_list>

#include "world/pib.h"

// Finds the named parts of the model being drawn and poses them for one object. dcb_SetPartContext
// has to run first for the model and detail level; the routine chosen by dcb_AnimationForType then
// looks slots up through dcb_GetModelPart and writes their flags and angles. The part records are
// reached through the model, not the object, so a pose stays in them until it is overwritten,
// which is why gear and rotor parts are set in both the shown and the hidden case.
_DCB_PART_CONTEXT dcb_PartContext;

namespace {

// The spin phase of an object that keeps a waypoint cursor; 0 for a short record.
uint32_t spin_of(const DCB* object) {
  const _CLIENT_DCB* moving = dcb_Long(object);
  return moving ? moving->waypoints.spin : 0;
}

}  // namespace

namespace {

// Replaces the whole flags word, as show does, so other flag bits of the part are lost; a slot the
// model lacks is skipped.
void hide(int32_t slot) {
  if (_PAK_PART* p = dcb_GetModelPart(slot)) p->flags = PAK_PART_HIDDEN;
}
void show(int32_t slot) {
  if (_PAK_PART* p = dcb_GetModelPart(slot)) p->flags = 0;
}
void shown(int32_t slot, bool on) { on ? show(slot) : hide(slot); }
void set_roll(int32_t slot, int32_t roll) {
  if (_PAK_PART* p = dcb_GetModelPart(slot)) p->roll = roll;
}
void set_pitch(int32_t slot, int32_t pitch) {
  if (_PAK_PART* p = dcb_GetModelPart(slot)) p->pitch = pitch;
}
void set_yaw(int32_t slot, int32_t yaw) {
  if (_PAK_PART* p = dcb_GetModelPart(slot)) p->yaw = yaw;
}
int32_t angle(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

void dcb_SetPartContext(const _PAK_HEADER* model, int32_t lod) {
  // Cleared first, so a missing detail level leaves a null detail and a count of 0 and later
  // queries find nothing.
  dcb_PartContext = {};
  _PAK_PART* first = pak_GetPartRecord(model, lod, 0);
  if (!first) return;
  dcb_PartContext.first_part = first;
  dcb_PartContext.part_count = model->lods[lod].parts->part_count;
  dcb_PartContext.detail = dcb_FindLodNode(model->part_info, lod);
}

_PAK_INFO_DETAIL* dcb_FindLodNode(_PAK_INFO* info, int32_t lod) { return pak_FindInfoEntry(info, lod); }

_PAK_PART* dcb_GetModelPart(int32_t slot) {
  // The slot and a null part are stored before the checks, so a failed query never leaves the
  // previous part in the context.
  dcb_PartContext.slot = slot;
  dcb_PartContext.part = nullptr;
  _PAK_INFO_DETAIL* detail = dcb_PartContext.detail;
  if (!detail || !detail->row || slot < 0 || slot >= PAK_NAMED_PARTS) return nullptr;
  dcb_PartContext.part = detail->row->slots[slot];
  return dcb_PartContext.part;
}

bool dcb_GetModelPartPivot(int32_t slot, _FIX_VECTOR* out) {
  _PAK_PART* part = dcb_GetModelPart(slot);
  // The output is written on failure too, so callers may use it without testing the result.
  if (!part || !part->pivot) {
    *out = {0, 0, 0};
    return false;
  }
  *out = {part->pivot->x, part->pivot->y, part->pivot->z};
  return true;
}

_PAK_MESH* dcb_GetLodModel(const _PAK_HEADER* model, int32_t lod) {
  _PAK_PART* root = pak_GetPartRecord(model, lod, 0);
  return root ? root->mesh : nullptr;
}

void dcb_AnimFrameAdvance(DCB* object) { object->anim_frame++; }

void dcb_AnimGearAndProps(DCB* object) {
  bool gear_up = object->kind_flags & DCB_KIND_GEAR_UP;
  for (int32_t slot = PART_GEAR_FRONT; slot <= PART_GEAR_BACK_RIGHT; ++slot) shown(slot, !gear_up);
  // Both angles come from one phase and add up to 0x10000000: spin 0x100000 gives 0x800000 forward
  // and 0xF800000 backward. The unsigned subtraction wraps harmlessly when spin exceeds 0x2000000.
  int32_t forward = angle(spin_of(object) << 3), backward = angle((0x2000000u - spin_of(object)) << 3);
  set_roll(PART_PROP_1, forward);
  set_roll(PART_PROP_BLUR_1, forward);
  set_roll(PART_PROP_2, backward);
  set_roll(PART_PROP_BLUR_2, backward);
}

void dcb_AnimGearPropsRadar(DCB* object) {
  dcb_AnimGearAndProps(object);
  set_yaw(PART_RADAR, angle(spin_of(object)));
}

void dcb_AnimExhaustAndGear(DCB* object) {
  for (int32_t slot : {40, 41, 42}) hide(slot);
  bool gear_up = object->kind_flags & DCB_KIND_GEAR_UP;
  for (int32_t slot : {PART_GEAR_FRONT, PART_GEAR_BACK_LEFT, PART_GEAR_BACK_RIGHT}) shown(slot, !gear_up);
  set_pitch(PART_GEAR_FRONT, 0);
  set_pitch(PART_GEAR_BACK_LEFT, 0);
  set_roll(PART_GEAR_BACK_RIGHT, 0);
  bool engine = object->flags & DCB_FLAG_ENGINE;
  object->anim_frame = engine ? 1 : 0;
  for (int32_t slot : {43, 44, 45}) shown(slot, engine);
}

void dcb_AnimRotor(DCB* object) {
  // The bit the gear routines test chooses here between slots 49 to 51 at rest and 52 to 54
  // turning.
  bool turning = object->kind_flags & DCB_KIND_GEAR_UP;
  for (int32_t slot = 49; slot <= 51; ++slot) shown(slot, !turning);
  for (int32_t slot = 52; slot <= 54; ++slot) shown(slot, turning);
  if (!turning) return;
  set_yaw(52, angle(spin_of(object) << 3));
  set_pitch(53, angle(spin_of(object) << 3));
  set_yaw(54, angle((0x2000000u - spin_of(object)) << 3));
}

void dcb_AnimShowAllParts(DCB*) {
  for (uint32_t i = 0; i < dcb_PartContext.part_count; ++i) dcb_PartContext.first_part[i].flags = 0;
}

DCB_ANIMATION dcb_AnimationForType(int32_t type) {
  switch (type) {
    case 0: return dcb_AnimFrameAdvance;
    case 1: return dcb_AnimGearAndProps;
    case 2: return dcb_AnimGearPropsRadar;
    case 3: return dcb_AnimExhaustAndGear;
    case 4:
    case 5: return dcb_AnimRotor;
    default: return nullptr;
  }
}
