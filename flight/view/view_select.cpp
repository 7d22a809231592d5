// The view state, the per-tick view update, slot objects, the view selection with its
// temporary views, and the look easing.
#include "flight/view/view.h"
#include "graphics/cam.h"
#include "shell/clock.h"
#include "shell/settings.h"
#include "world/dcb.h"

// The player's slots: pointed at the cockpit's templates by the aircraft class's reset.
_VIEW_SLOT* view_Slots[VIEW_KINDS];
// Set at start-up by the cockpit.
_VIEW_HOOKS view_Hooks;

// Rewritten every tick, or on view changes, by the camera routines and the selection.
DCB* view_Object = nullptr;
DCB* view_PlayerObject = nullptr;
// The starting distance 0x50000 is 80 feet, at 4096 units to the foot.
_VIEW_LOOK view_Look = {0, 0, 0, 0x50000};
_BINANGLE view_AimYaw = 0, view_AimPitch = 0;
int32_t view_PanelNumber = 7;
uint8_t view_FirstFrameDone = 0;
int32_t view_GroundClearance = VIEW_CLEARANCE;
uint8_t view_LookTransition = 0;
_ATTITUDE view_PresetLook = {0, 0, 0};
int32_t view_PadlockWeight = 0;
int32_t view_PanelPitch = 0, view_PanelYaw = 0;
uint32_t view_ChangeTick = 0;

// The selection's state; the flight start resets it (frame_ResetViewState).
_VIEW_SLOT* view_Slot = nullptr;
namespace {
// The view a key or an event asks for, taken at the next frame; the flight start clears it.
_VIEW_SLOT* g_requested_slot = nullptr;
}  // namespace
// A read-only window on the request: other files can read the pointer here, but change it through
// view_SetRequestedSlot or a selection.
_VIEW_SLOT* const& view_RequestedSlot = g_requested_slot;
void view_SetRequestedSlot(_VIEW_SLOT* slot) { g_requested_slot = slot; }
_VIEW_SLOT* frame_LastSlot = nullptr;
_VIEW_SLOT* frame_PreviousSlot = nullptr;
uint8_t frame_KeepAngles = 0;
int32_t frame_CameraKeys = 1;

namespace {

// An eighth of a turn, 45 degrees, one way and 0x780000, about 84 degrees, the other, short of the
// quarter turn at 0x800000.
constexpr int32_t kPitchDown = -0x400000;
constexpr int32_t kPitchUp = 0x780000;

int32_t signed25(int32_t angle) { return static_cast<int32_t>(static_cast<uint32_t>(angle) << 7) >> 7; }

// (-(a << 7)) >> 10 and ((b << 7) - (a << 7)) >> 10 in wrapping 32-bit arithmetic.
int32_t eighth_toward(int32_t angle, int32_t goal) {
  // Shifted by 7, a full turn fills 32 bits, so the difference wraps to the shorter way round. The
  // shift by 10 undoes the 7 and takes an eighth: from 0x1F00000 toward 0 the step is +0x20000, on
  // through the full turn.
  uint32_t d = (static_cast<uint32_t>(goal) << 7) - (static_cast<uint32_t>(angle) << 7);
  return fix_WrapAdd(angle, static_cast<int32_t>(d) >> 10);
}

const _VIEW_ENTRY* current_entry(const _VIEW_SLOT* slot) {
  if (!slot || !slot->entries || slot->entry >= slot->entry_count) return nullptr;
  return &slot->entries[slot->entry];
}

}  // namespace

void view_UpdateCamera() {
  if (!view_Slot) return;
  view_Object = view_Slot->object;
  if (!view_Object) {
    // The cockpit view, once: when that slot is empty too the camera keeps last tick's place.
    _VIEW_SLOT* cockpit = view_Slots[VIEW_KIND_COCKPIT];
    // The second test matters: selecting the slot already shown would count as a repeated request
    // and step its entry.
    if (cockpit && cockpit != view_Slot) {
      g_requested_slot = cockpit;
      frame_SelectView();
    }
    // Read again, because the selection may have changed view_Slot.
    view_Object = view_Slot ? view_Slot->object : nullptr;
    if (!view_Object) return;
  }
  // The pitch is made signed before the limits are applied, or a small negative angle stored as
  // 0x1F00000 would be held at the upper limit.
  int32_t pitch = signed25(view_Look.pitch);
  view_Look.pitch = pitch < kPitchDown ? kPitchDown : (pitch > kPitchUp ? kPitchUp : pitch);
  // The slot is saved before the camera runs, so a distance that the chase limits reaches the slot
  // one tick later.
  view_Slot->yaw = view_Look.yaw;
  view_Slot->pitch = view_Look.pitch;
  view_Slot->roll = view_Look.roll;
  view_Slot->distance = view_Look.distance;
  const _VIEW_ENTRY* entry = current_entry(view_Slot);
  if (entry && entry->camera) entry->camera(view_Object, entry);
  view_RebuildCameraMatrix();
}

void view_SetSlotObject(_VIEW_SLOT* slot, DCB* object) {
  if (!slot) return;
  slot->object = object;
  // A slot that is not on show only stores its object; the shown one restarts its camera and, when
  // emptied, gives way to the cockpit view.
  if (slot != view_Slot) return;
  view_FirstFrameDone = 0;
  view_ChangeTick = app_TickCount.load();
  if (!object && view_Slots[VIEW_KIND_COCKPIT]) {
    g_requested_slot = view_Slots[VIEW_KIND_COCKPIT];
    frame_SelectView();
  }
}

void view_ForgetObjects() {
  for (_VIEW_SLOT* slot : view_Slots)
    if (slot) slot->object = nullptr;
  view_Object = view_PlayerObject = nullptr;
}

void view_ResetCamera() {
  view_Look.distance = 0x50000;
  view_FirstFrameDone = 0;
}

void view_AssignSlots() {
  if (view_Hooks.assign_slots) view_Hooks.assign_slots();
}

void view_ReplaceViewedObject(DCB* object, DCB* replacement) {
  if (!object || !view_Slot || view_Slot->object != object) return;
  view_SetSlotObject(view_Slot, replacement);
}

void frame_SelectView() {
  _VIEW_SLOT* s = view_RequestedSlot;
  // No slot asked for, or one without entries: nothing changes.
  if (!s || !s->entries || s->entry_count == 0) {
    g_requested_slot = nullptr;
    return;
  }
  if (view_Hooks.close_tactical_map) view_Hooks.close_tactical_map();
  // Tested against the flags of the view being left, so going from one temporary view to another
  // still remembers the last lasting view.
  if (!(view_Flags & VIEW_TEMPORARY)) frame_PreviousSlot = view_Slot;
  uint32_t old_flags = view_Flags;
  view_Slot = s;
  // A repeated request leaves a temporary view, or else steps to the next entry: with three
  // entries, 2 is followed by 0.
  if (s == frame_LastSlot) {
    if (old_flags & VIEW_TEMPORARY) {
      frame_SelectPreviousView();
      return;
    }
    s->entry = static_cast<uint16_t>((s->entry + 1) % s->entry_count);
  } else if (s->entry >= s->entry_count || !(s->entries[s->entry].flags & VIEW_REMEMBER_ENTRY)) {
    // Another slot starts at its first entry unless its present one is in range and flagged to be
    // remembered.
    s->entry = 0;
  }
  const _VIEW_ENTRY& e = s->entries[s->entry];
  view_Flags = e.flags;
  view_NearPlane = e.near_distance;
  frame_LastSlot = s;
  g_requested_slot = nullptr;
  view_FirstFrameDone = 0;
  // Needs view_Slot and view_Flags already set to the new view, as the loading reads both.
  if (!(view_Flags & VIEW_TEMPORARY) && !frame_KeepAngles) frame_LoadSlotCameraAngles();
  view_LookTransition = 0;
  if ((view_Flags & VIEW_LOOK_TRANSITION) && (old_flags & VIEW_LOOK_TRANSITION) && settings_Current.cockpit) {
    view_LookTransition = 1;
    // Replaces the near plane taken from the entry above.
    view_NearPlane = 0x670;
  }
  cam_SetCurrent(nullptr);
}

void frame_SelectViewC(_VIEW_SLOT* slot) {
  g_requested_slot = slot;
  frame_SelectView();
}

void frame_SelectPreviousView() {
  if (!frame_PreviousSlot || !frame_PreviousSlot->object) {
    // Forgetting the last slot makes this count as a new selection; otherwise a temporary view in
    // that same slot would lead back here.
    frame_LastSlot = nullptr;
    frame_PreviousSlot = view_Slots[VIEW_KIND_POV];
    frame_SelectViewC(frame_PreviousSlot);
    return;
  }
  // Set just around this call, so the view returned to keeps the present look instead of loading
  // its slot's angles.
  frame_KeepAngles = 1;
  frame_SelectViewC(frame_PreviousSlot);
  frame_KeepAngles = 0;
}

void frame_LoadSlotCameraAngles() {
  if (!view_Slot) return;
  if (view_Flags & VIEW_FREE_LOOK) {
    // The distance is left as it was.
    view_Look.yaw = view_Look.pitch = view_Look.roll = 0;
    return;
  }
  view_Look = {view_Slot->yaw, view_Slot->pitch, view_Slot->roll, view_Slot->distance};
}

void frame_EaseCameraAngles(uint32_t input_flags, int32_t on_ground, _BINANGLE yaw_rate) {
  if (!(input_flags & 2) && !(view_Flags & VIEW_EASE_TO_PRESET) && (view_Flags & VIEW_RECENTRE)) {
    view_Look.yaw = eighth_toward(view_Look.yaw, 0);
    view_Look.pitch = eighth_toward(view_Look.pitch, 0);
  }
  if (view_Flags & VIEW_PADLOCK_UP) {
    // Closes an eighth of the gap on each call: from 0 the weight goes to 0x100000, then to
    // 0x1E0000.
    view_PadlockWeight += (0x800000 - view_PadlockWeight) >> 3;
  } else {
    view_PadlockWeight -= view_PadlockWeight >> 3;
  }
  if (view_Flags & VIEW_EASE_TO_PRESET) {
    view_Look.yaw = eighth_toward(view_Look.yaw, view_PresetLook.yaw);
    view_Look.pitch = eighth_toward(view_Look.pitch, view_PresetLook.pitch);
    view_Look.roll = eighth_toward(view_Look.roll, view_PresetLook.roll);
  }
  if ((view_Flags & VIEW_KEEP_GROUND_HEADING) && on_ground) view_Look.yaw = fix_WrapSub(view_Look.yaw, yaw_rate);
}

void view_ResetRunState() {
  view_Slot = frame_LastSlot = frame_PreviousSlot = nullptr;
  g_requested_slot = nullptr;
  view_Object = view_PlayerObject = nullptr;
  view_Look = {0, 0, 0, 0x50000};
  view_FirstFrameDone = 0;
  view_LookTransition = 0;
  view_Flags = 0;
  view_NearPlane = 0x4000;
  frame_KeepAngles = 0;
  frame_CameraKeys = 1;
}

// Lighter than view_ResetRunState: the shown slot and the look stay. With frame_LastSlot cleared,
// the next request for the shown slot is a new selection and does not step its entry.
void frame_ResetViewState() {
  frame_KeepAngles = 0;
  if (view_Slots[VIEW_KIND_MISSILE]) view_Slots[VIEW_KIND_MISSILE]->object = nullptr;
  if (view_Slots[VIEW_KIND_TARGET]) view_Slots[VIEW_KIND_TARGET]->object = nullptr;
  frame_LastSlot = nullptr;
  frame_CameraKeys = 1;
}
