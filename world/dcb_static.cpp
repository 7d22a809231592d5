// World objects: static scenery, the block grids and kind lists, placement, motion, and effects and debris.
#include <cmath>
#include <cstring>

#include "shell/session_flags.h"
#include "world/dcb.h"
#include "world/dcb_hooks.h"
#include "world/level.h"
#include "world/pib.h"
#include "world/terrain_blocks.h"

// Creates and places world objects, files them for lookup and moves them. Statics are taken from
// the pool of the server or client world, linked into the block grid by position and set on the
// ground; kind lists and a per-frame grid index objects further. Both grids chain objects through
// the same cell_link, so an object can sit in only one chain at a time. Effects and debris share
// dcb_InitEffect, which gives them dcb_ThinkFly for motion and dcb_HitGround as second step, then
// queues them for activation.
uint32_t dcb_ClientSerial = 0;

namespace {

// A full list drops the object without notice, whether its own capacity or the fixed array size is
// reached first.
void list_add(_LEVEL_KIND_LIST* list, DCB* object) {
  if (list->count < list->capacity && list->count < LEVEL_KIND_LIST_MAX) list->items[list->count++] = object;
}

void link_into_cell(DCB* object) {
  DCB** head = &terrain_BlockObjects[dcb_GridIndex(&object->position)];
  object->cell_link = *head;
  *head = object;
}

DCB* spawn_static(int32_t x, int32_t z, _PAK_HEADER* model, uint8_t render_flags, uint8_t side_flags, _BINANGLE yaw,
                  int32_t preset_altitude, uint16_t model_slot) {
  _DCB_WORLD* world = session_IsServer ? &dcb_ServerWorld : &dcb_ClientWorld;
  DCB* object = dcb_TakeServerId(dcb_Pool(world, DCB_POOL_STATIC));
  if (!object) return nullptr;
  object->position.x = x;
  object->position.z = z;
  // The cell comes from x and z, so both must be set before this; the height plays no part and can
  // follow later.
  link_into_cell(object);
  object->model = model;
  // Past LEVEL_STATICS_MAX the object still exists in the world and its grid cell, but is missing
  // from this list.
  if (session_IsServer && Level.static_count < LEVEL_STATICS_MAX) Level.static_list[Level.static_count++] = object;
  object->attitude = {yaw, 0, 0};
  object->render_flags = render_flags;
  object->side_flags = side_flags | DCB_STATIC;
  // Needs the position and the model already set, since the model's base height is added to the
  // ground height.
  dcb_PlaceOnGround(object, preset_altitude);
  object->draw = dcb_Draw;
  object->damage = dcb_TakeDamage;
  object->death = nullptr;
  object->hit_points = 100;
  object->max_hit_points = 100;
  object->iff_mask2 = 0x20;
  object->model_slot = model_slot;
  object->side_flags |= DCB_NOAI;
  dcb_SetAnimationRoutine(object);
  return object;
}

}  // namespace

// The unsigned casts keep column and row within 0 to 127, so every position gives an index from 0
// to 16383. For example x = 0x6000000 and z = 0x2000000 give 3 + 128 = 131, while x = -1 falls in
// column 127.
int32_t dcb_GridIndex(const _FIX_VECTOR* position) {
  uint32_t column = static_cast<uint32_t>(position->x) >> 25;
  uint32_t row = static_cast<uint32_t>(position->z) >> 25;
  return static_cast<int32_t>(column + row * 128);
}

DCB* dcb_SpawnStatic(int32_t x, int32_t z, _PAK_HEADER* model, uint8_t render_flags, uint8_t side_flags, _BINANGLE yaw,
                     int32_t preset_altitude, uint16_t model_slot) {
  return spawn_static(x, z, model, render_flags, side_flags, yaw, preset_altitude, model_slot);
}

DCB* dcb_SpawnStaticNet(int32_t x, int32_t z, _PAK_HEADER* model, uint8_t render_flags, uint8_t side_flags,
                        _BINANGLE yaw, int32_t preset_altitude, uint16_t model_slot) {
  DCB* object = spawn_static(x, z, model, render_flags, side_flags, yaw, preset_altitude, model_slot);
  if (object) {
    // Replaces the dcb_TakeDamage set by the spawn, so a client's hit is not applied locally; with
    // an empty hook the routine becomes null.
    object->damage = dcb_Hooks.client_static_hit;
    dcb_AddToTypeLists(object);
  }
  return object;
}

void dcb_InsertIntoGrid(DCB* object) {
  link_into_cell(object);
  object->damage = dcb_TakeDamage;
  // A server without a local client keeps no kind lists.
  if (session_IsServer && !session_IsLocal) return;
  dcb_AddToTypeLists(object);
}

void dcb_AddToTypeLists(DCB* object) {
  uint8_t bits = object->list_bits;
  if (bits & DCB_LIST_SAM) list_add(&Level.sam_list, object);
  if ((bits & DCB_LIST_BOMB_TARGET) && (object->side_flags & DCB_ENEMY) && Level.bomb_targets)
    list_add(&Level.bomb_target_list, object);
  if (bits & DCB_LIST_OBJECT_TABLE) list_add(&Level.object_table, object);
  if (bits & DCB_LIST_BASE_MARKER) list_add(&Level.base_marker_list, object);
  if (bits & DCB_LIST_WILD_WEASEL) list_add(&Level.wild_weasel_list, object);
  if (bits & DCB_LIST_LASED_TARGET) list_add(&Level.lased_target_list, object);
}

// A cell whose stamp is not the current frame's counts as empty and is reset on first use, so the
// grid needs no full wipe between frames. Inserting the head object again under one stamp would
// link it to itself and make the chain endless.
void dcb_InsertIntoFrameGrid(DCB* object) {
  int32_t index = dcb_GridIndex(&object->position);
  if (terrain_FrameObjectStamps[index] != terrain_FrameStamp) {
    terrain_FrameObjects[index] = nullptr;
    terrain_FrameObjectStamps[index] = terrain_FrameStamp;
  }
  object->cell_link = terrain_FrameObjects[index];
  terrain_FrameObjects[index] = object;
}

void dcb_PlaceOnGround(DCB* object, int32_t preset_altitude) {
  // A preset of 0 or more is an altitude in sixteenths, so 16 becomes 1; a negative one asks for
  // the terrain height.
  object->position.y = preset_altitude >= 0 ? preset_altitude >> 4 : terrain_Height(&object->position);
  if (object->model)
    object->position.y = fix_WrapAdd(object->position.y, static_cast<int32_t>(object->model->base_height));
}

void dcb_SetAnimationRoutine(DCB* object) {
  // An object without a model gets type 0, which just advances its frame counter.
  object->animate = dcb_AnimationForType(object->model ? object->model->animation_type : 0);
}

void dcb_ThinkAnimate(DCB* object) {
  _CLIENT_DCB* o = dcb_Long(object);
  if (!o) return;
  // Reloading 4 makes the frame step on every fourth call; an age set higher beforehand delays the
  // first step by that many calls.
  if (--o->age <= 0) {
    o->age = 4;
    ++o->anim_frame;
  }
}

void dcb_MarkDestroyed(DCB* object) {
  if (Level.quick_mission) return;
  uint32_t at = LEVEL_DESTROYED_STATE + object->static_index;
  // The bound keeps a large static index from writing into the world state that follows the
  // destroyed flags.
  if (at < LEVEL_WORLD_STATE) Level.world_state[at] = 1;
}

uint32_t dcb_ModelSize(const DCB* object) {
  if (!object->model || (object->render_flags & DCB_RENDER_NO_SIZE)) return 0;
  return object->model->size;
}

void dcb_SetDirection(DCB* object) {
  _SINCOS_SET set;
  fix_SinCosSet(object->attitude.yaw, object->attitude.pitch, object->attitude.roll, &set);
  fix_LoadRotation(&set);
  _FIX_VECTOR forward{0, 0, 0x10000};
  fix_RotateRollPitchYawC(&object->direction, &forward);
}

// Leaves a vector as long as the speed in direction too, unlike the unit vector of
// dcb_SetDirection that dcb_Move multiplies by the speed.
void dcb_SetVelocityFromSpeed(DCB* object) {
  _CLIENT_DCB* o = dcb_Long(object);
  if (!o) return;
  _SINCOS_SET set;
  fix_SinCosSet(o->attitude.yaw, o->attitude.pitch, o->attitude.roll, &set);
  fix_LoadRotation(&set);
  _FIX_VECTOR v{0, 0, o->speed}, a, b;
  fix_RotateYaw(&v, &a);
  fix_RotatePitch(&a, &b);
  fix_RotateRoll(&b, &v);
  o->direction = v;
  o->displacement = v;
}

void dcb_Move(DCB* object) {
  _CLIENT_DCB* o = dcb_Long(object);
  // At speed 0 the position stays put and displacement keeps its last value.
  if (!o || o->speed == 0) return;
  // The 64-bit product avoids overflow before the shift: direction 0x8000 at speed 0x30000 moves
  // 0x18000.
  auto scaled = [&](int32_t d) { return static_cast<int32_t>((static_cast<int64_t>(d) * o->speed) >> 16); };
  o->displacement = {scaled(o->direction.x), scaled(o->direction.y), scaled(o->direction.z)};
  o->position.x = fix_WrapAdd(o->position.x, o->displacement.x);
  o->position.y = fix_WrapAdd(o->position.y, o->displacement.y);
  o->position.z = fix_WrapAdd(o->position.z, o->displacement.z);
}

void dcb_SpeedFromDisplacement(DCB* object) {
  _CLIENT_DCB* o = dcb_Long(object);
  if (!o) return;
  // Doubles hold the squares, which would overflow 32-bit integers; the result is clamped before
  // the cast.
  double x = o->displacement.x, y = o->displacement.y, z = o->displacement.z;
  double length = std::sqrt(x * x + y * y + z * z);
  o->speed = length >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(length);
}

void dcb_ThinkFly(DCB* object) {
  dcb_SetDirection(object);
  dcb_Move(object);
}

bool dcb_HitGround(DCB* object) {
  // Both heights must reach the object, and equality counts as a hit. The corner maximum comes
  // first, so the exact height is looked up only for objects at or below it.
  return terrain_MaxCornerHeight(&object->position) >= object->position.y &&
         terrain_Height(&object->position) >= object->position.y;
}

void dcb_ComposeAngles(const _ATTITUDE* rotation, _ATTITUDE* attitude) {
  // No rotation leaves the angles exactly as they are, without a round trip through axes that
  // could round them.
  if (rotation->yaw == 0 && rotation->pitch == 0 && rotation->roll == 0) return;
  _FIX_VECTOR forward{0, 0, 0x10000}, up{0, 0x10000, 0};
  _SINCOS_SET set;
  fix_SinCosSet(rotation->yaw, rotation->pitch, rotation->roll, &set);
  fix_LoadRotation(&set);
  fix_RotateRollPitchYawC(&forward, &forward);
  fix_RotateRollPitchYawC(&up, &up);
  // The attitude is loaded only after the first pair of rotations, because the rotate calls use
  // whichever rotation was loaded last. The extra rotation therefore acts in the object's own
  // axes.
  fix_SinCosSet(attitude->yaw, attitude->pitch, attitude->roll, &set);
  fix_LoadRotation(&set);
  fix_RotateRollPitchYawC(&forward, &forward);
  fix_RotateRollPitchYawC(&up, &up);
  fix_AxesToAngles(&forward, &up, attitude);
}

void dcb_Tumble(DCB* object) {
  _CLIENT_DCB* o = dcb_Long(object);
  if (o) dcb_ComposeAngles(&o->rates, &o->attitude);
}

void dcb_InitEffect(DCB* object, const _FIX_VECTOR* position, int32_t model_slot) {
  _CLIENT_DCB* o = dcb_Long(object);
  if (!o) return;
  o->serial = dcb_ClientSerial;
  o->position = *position;
  o->direction = {0, 0, 0};
  o->attitude = {0, 0, 0};
  o->speed = 0x30000;
  o->think = dcb_ThinkFly;
  o->second_step = dcb_HitGround;
  o->model_slot = static_cast<uint16_t>(model_slot);
  // A slot outside the table gives a null model, while model_slot still keeps the low 16 bits of
  // the number.
  o->model = model_slot >= 0 && model_slot < LEVEL_MODEL_SLOTS ? Level.model_slots[model_slot] : nullptr;
  o->age = 450;
  o->anim_frame = 0;
  o->render_flags = 0;
  o->draw = dcb_Draw;
  o->kind_flags = 0;
  dcb_QueueActivate(o);
}

DCB* dcb_SpawnEffect(const _FIX_VECTOR* position, int32_t model_slot) {
  DCB* object = dcb_TakeClientId(dcb_Pool(&dcb_ClientWorld, DCB_POOL_COMMON));
  if (object) dcb_InitEffect(object, position, model_slot);
  return object;
}

DCB* dcb_SpawnSpecialEffect(const _FIX_VECTOR* position, int32_t model_slot) {
  DCB* object = dcb_TakeClientId(dcb_Pool(&dcb_ClientWorld, DCB_POOL_SPECIAL));
  if (object) dcb_InitEffect(object, position, model_slot);
  return object;
}

DCB* dcb_SpawnDebris(const DCB* source, int32_t model_slot) {
  DCB* object = dcb_TakeServerId(dcb_Pool(&dcb_ServerWorld, DCB_POOL_COMMON));
  if (!object) return nullptr;
  // dcb_InitEffect overwrites both fields, so the values the object had when taken from the server
  // pool are saved and put back.
  uint8_t render_flags = object->render_flags;
  uint32_t serial = object->serial;
  dcb_InitEffect(object, &source->position, model_slot);
  object->serial = serial;
  object->render_flags = render_flags;
  object->direction = source->direction;
  // Set after the initialisation, which zeroes it; dcb_ThinkFly derives the direction from it on
  // each step, so the debris heads the way its source faced.
  object->attitude = source->attitude;
  return object;
}
