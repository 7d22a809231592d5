// The camera's view of world objects: view positions, sound placement, camera distance, and
// the references that views and cameras hold to objects.
#include "graphics/viewcam.h"
#include "sound/snd_request.h"
#include "world/dcb.h"
#include "world/dcb_hooks.h"

namespace {

// The registered camera target slots; each lives as long as its owner.
constexpr int32_t kTargetSlots = 16;
// Holds the addresses of the owners' pointers, not the objects, so that dcb_ReplaceReferences can
// rewrite them in place. A null entry is free.
DCB** target_slots[kTargetSlots];

// The wrapping subtraction measures across the seam of the coordinate range, so neighbours on
// either side of it stay close.
uint32_t camera_distance(const _FIX_VECTOR* position) {
  _FIX_VECTOR d;
  fix_VecWrapSub(&view_CameraPosition, position, &d);
  return static_cast<uint32_t>(fix_VecLengthFast(&d));
}

}  // namespace

// The whole table is searched for the slot before a free entry is used. Unregistering leaves gaps,
// and filling the first gap at once could enter a slot twice. A full table answers false.
bool dcb_RegisterTargetSlot(DCB** slot) {
  if (!slot) return false;
  for (DCB**& s : target_slots) {
    if (s == slot) return true;
  }
  for (DCB**& s : target_slots) {
    if (!s) {
      s = slot;
      return true;
    }
  }
  return false;
}

void dcb_UnregisterTargetSlot(DCB** slot) {
  for (DCB**& s : target_slots) {
    if (s == slot) s = nullptr;
  }
}

// The hook is told first, then the slots are rewritten. A null replacement clears them.
void dcb_ReplaceReferences(DCB* object, DCB* replacement) {
  if (!object) return;
  if (dcb_Hooks.replace_viewed) dcb_Hooks.replace_viewed(object, replacement);
  for (DCB** s : target_slots) {
    if (s && *s == object) *s = replacement;
  }
}

void dcb_ToViewSpace(DCB* object) { view_PointToViewSpace(&object->position, &object->view); }

void dcb_SetSoundPosition(const _FIX_VECTOR* position, _SOUND_REQUEST* request) {
  uint32_t distance = camera_distance(position);
  _FIX_VECTOR d;
  fix_VecWrapSub(position, &view_CameraPosition, &d);
  // Volume falls by 1 for each 0x20000 of distance: 0x400000 >> 17 = 32 gives 223. Beyond 255
  // steps it turns negative and is clamped to 0 below.
  int32_t volume = 255 - static_cast<int32_t>(distance >> 17);
  _SOUND_REQUEST& r = *request;
  r.distance = static_cast<int32_t>(distance << 4);
  r.volume = volume < 0 ? 0 : volume;
  r.pan = view_SoundPanFromCamera(d.x, d.y, d.z, distance) & 0xFF;
  r.pitch = 0;
  r.channel = -1;
  r.flags = 0;
  r.completion = nullptr;
  r.completion_argument = 0;
}

void dcb_SetSoundPositionOfObject(const DCB* object, _SOUND_REQUEST* request) {
  dcb_SetSoundPosition(&object->position, request);
}

uint32_t view_DistanceToCamera(const DCB* object) { return camera_distance(&object->position); }
