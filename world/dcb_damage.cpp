// World objects: the standard damage routine and the wreck an object becomes.
#include <cstring>

#include "graphics/frame_hooks.h"
#include "shell/bin.h"
#include "shell/print.h"
#include "world/dcb.h"
#include "world/dcb_hooks.h"
#include "world/level.h"
#include "world/objq.h"

namespace {

// The game text that follows a destroyed object's label.
constexpr int32_t kDestroyedText = 416;

// Does nothing while no hook is installed. This file sends code 4 for each hit that counts, then
// 11 and 0 when the object is destroyed.
void post(uint16_t id, uint16_t code) {
  if (frame_Hooks.post_mission_event) frame_Hooks.post_mission_event(0, id, code, 0);
}

void queue_event(uint32_t addressing, int32_t type, uint32_t value, const DCB* object, uint32_t range, int32_t resend) {
  if (dcb_Hooks.queue_server_event)
    dcb_Hooks.queue_server_event(addressing, type, value, &object->position.x, range, resend);
}

void queue_destroyed_text(DCB* object) {
  char label[64];
  char line[128];
  sim_FormatObjectLabel(label, sizeof label, object);
  const _TEXT_RESOURCE_ENTRY* entry = bin_GetEntry(bin_GameStrings, kDestroyedText);
  print_Format("%s %s", line, sizeof line, label, entry ? entry->data : "");
  if (dcb_Hooks.queue_server_text) dcb_Hooks.queue_server_text(line);
}

}  // namespace

_HIT_RECORD weap_HitRecord;
_DCB_HOOKS dcb_Hooks;

// The limits are inclusive: 0x20000 still gives the first wreck, 0x20001 the second.
int32_t dcb_WreckFor(uint32_t model_size) {
  if (model_size <= 0x20000) return LEVEL_FX_HUSK1;
  if (model_size <= 0x80000) return LEVEL_FX_HUSK2;
  return LEVEL_FX_HUSK4;
}

void dcb_ShowWreck(DCB* object) {
  if (!object->model) return;
  const _LEVEL_MODEL_PAIR& wreck = Level.effect_models[dcb_WreckFor(object->model->size)];
  object->model = wreck.model;
  object->model_slot = static_cast<uint16_t>(wreck.slot);
}

// The caller must fill weap_HitRecord first. An object already at 0 points is ignored, so the
// destruction steps run once.
void dcb_TakeDamage(DCB* object) {
  if (object->hit_points <= 0) return;
  const DCB* attacker = weap_HitRecord.attacker;
  queue_event(1, 1, attacker ? attacker->id : 0, object, 0x2F80000, 2);
  post(object->id, 4);

  // In 32 bits, so that a large hit cannot wrap back to positive hit points.
  int64_t loss = (static_cast<int64_t>(weap_HitRecord.damage) * weap_HitRecord.scale) >> 16;
  // The scale is 16.16: damage 50 at scale 0x8000 costs 25, leaving 15 of 40 points. Exactly 0
  // left counts as destroyed.
  int64_t left = static_cast<int64_t>(object->hit_points) - loss;
  if (left > 0) {
    object->hit_points = static_cast<int16_t>(left);
    return;
  }

  // Set before any hook or death routine runs, so a further hit from one of them returns at the
  // first check.
  object->hit_points = 0;
  // Only objects both static and neutral go unannounced; either flag alone still gets the text.
  if ((object->side_flags & (DCB_STATIC | DCB_NEUTRAL)) != (DCB_STATIC | DCB_NEUTRAL)) queue_destroyed_text(object);
  dcb_ShowWreck(object);
  dcb_MarkDestroyed(object);
  post(object->id, 11);
  object->render_flags = 0;
  object->draw = dcb_Draw;
  queue_event(1, 3, object->serial, object, 0x3E580000, 0x400);
  // Sent after dcb_ShowWreck, so the slot is already the wreck's.
  queue_event(0, 15, object->model_slot, object, 0, 0x400);
  if (dcb_Hooks.count_unit_loss) dcb_Hooks.count_unit_loss(object);
  post(object->id, 0);
  if (!(object->side_flags & DCB_NOAI))
    if (_CLIENT_DCB* o = dcb_Long(object)) o->think = nullptr;
  if (dcb_Hooks.object_destroyed) dcb_Hooks.object_destroyed(object);
  object->list_bits = 0;
  if (object->death) object->death(object);
  // The death routine still finds the object registered and targeted. The object is not released
  // here, so the wreck keeps its element.
  objq_ListUnlink(object);
  objq_ClearTargetRefs(object);
}
