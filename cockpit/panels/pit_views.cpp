// The cockpit's view-select table: the slot templates, the cockpit look step of the cockpit and panel entries, and
// the view a hot-spot click selects.
#include "cockpit/panels/pit_views.h"

#include "cockpit/hud/hud.h"
#include "cockpit/pit.h"
#include "graphics/cam.h"
#include "graphics/disp.h"
#include "shell/settings.h"
#include "world/dcb.h"

// Fills the player's view slots from constant templates and aims the cockpit camera for the slots'
// cockpit entries. pit_AssignViewSlots builds pit_ViewTemplates from kTemplates by view kind and
// points view_Slots at the results, so it has to run before Avion_ViewMenuOpen picks a slot. When
// a cockpit entry runs, it sets the panel number and projection centre, then passes its look
// offsets to look_step. That step works through shared view globals and the cam_CockpitLook
// camera, easing the look or setting it at once. pit_ViewHooks hands the assignment and two small
// helpers to the view code.
_VIEW_SLOT pit_ViewTemplates[VIEW_KINDS];

namespace {

using E = _VIEW_ENTRY;
// Both flag words contain 0x400, so the slot resumes the entry it was left on, and selecting it
// again steps on: from entry 1 (panel 8) it wraps to entry 0 (panel 7).
const E kCockpit[] = {{view_CockpitEntry, 0x32714, 0, 0x670}, {view_CockpitEntryHud, 0x32701, 0, 0x670}};
const int32_t kCockpitNames[] = {0x1c9, 0x1df};
const E kStick[] = {{view_CockpitEntry, 0x32714, 0, 0x670}};
const int32_t kStickNames[] = {0x1c9};
// The count says two; the second position holds no entry that can be stepped to.
const E kPov[] = {{view_CockpitEntryHud, 0x23381, 0, 0x670}, {view_CockpitEntryHud, 0x23381, 0, 0x670}};
const int32_t kPovNames[] = {0x1c9, 0x1c9};
const E kFollow[] = {{view_ChaseCamera, 0x4810, 0, 0x4000}};
const int32_t kFollowNames[] = {0x1cb};
const E kFlyBy[] = {{view_TowerCamera, 0, 0, 0x4000}};
const int32_t kFlyByNames[] = {0x1cc};
const E kWingman[] = {{view_ChaseCamera, 0x4c10, 0, 0x4000}, {view_TowerCamera, 0x400, 0, 0x4000}};
const int32_t kWingmanNames[] = {0x1cd, 0x1ce};
const E kMissile[] = {{view_TowerCamera, 0x400, 0, 0x4000}, {view_ChaseCameraFar, 0x4c10, 0, 0x4000}};
const int32_t kMissileNames[] = {0x1cf, 0x1d0};
const E kTarget[] = {{view_ChaseCamera, 0x4c10, 0, 0x4000}, {view_TowerCamera, 0x400, 0, 0x4000}};
const int32_t kTargetNames[] = {0x1d1, 0x1d2};
// For view_CockpitPanelEntry the third field is the panel number, which also decides the look
// offsets there; changing it changes both.
const E kStatus[] = {{view_CockpitPanelEntry, 0x31104, 1, 0x670}};
const int32_t kStatusNames[] = {0x1ea};
const E kHorizon[] = {{view_CockpitPanelEntry, 0x39108, 2, 0x670}};
const int32_t kHorizonNames[] = {0x1e8};
const E kDefense[] = {{view_CockpitPanelEntry, 0x31104, 3, 0x670}};
const int32_t kDefenseNames[] = {0x1e3};
const E kNavigation[] = {{view_CockpitPanelEntry, 0x31104, 4, 0x670}};
const int32_t kNavigationNames[] = {0x1e1};
const E kAttack[] = {{view_CockpitPanelEntry, 0x31104, 5, 0x670}};
const int32_t kAttackNames[] = {0x1e4};
const E kStores[] = {{view_CockpitPanelEntry, 0x31104, 6, 0x670}};
const int32_t kStoresNames[] = {0x1e7};
const E kThrottle[] = {{view_CockpitPanelEntry, 0x31104, 9, 0x670}};
const int32_t kThrottleNames[] = {0x1e9};
const E kHud[] = {{view_CockpitPanelEntry, 0x31104, 10, 0x670}};
const int32_t kHudNames[] = {0x1eb};
const E kTargetCamera[] = {{view_TargetCamera, 0, 0, 0x4000}};
const int32_t kTargetCameraNames[] = {0x1d9};
const E kTargetLock[] = {{view_CockpitPovEntry, 0x1316, 0, 0xe70}};
const int32_t kTargetLockNames[] = {0x1da};
const E kLookLeft[] = {{view_CockpitLookPreset, 0x130, 0x180, 0xe70}};
const int32_t kLookLeftNames[] = {0x1db};
const E kLookRight[] = {{view_CockpitLookPreset, 0x130, 0x80, 0xe70}};
const int32_t kLookRightNames[] = {0x1dc};
const E kLookUp[] = {{view_CockpitPitchPreset, 0x130, 0x40, 0xe70}};
const int32_t kLookUpNames[] = {0x1dd};
const E kLookBack[] = {{view_CockpitLookPreset, 0x130, 0x100, 0xe70}};
const int32_t kLookBackNames[] = {0x1de};
const E kEjection[] = {{view_ChaseCameraNear, 0x4c10, 0, 0x4000}};
const int32_t kEjectionNames[] = {0x1d2};

// entries and names run in parallel, and count has to equal the length of both arrays, since the
// pointers carry no length.
struct _TEMPLATE {
  const E* entries;
  const int32_t* names;
  uint16_t count;
};
// The row's position is the view kind, so rows must stay in the order of the VIEW_KIND constants;
// a missing row at the end would compile and leave a slot with null lists and a count of 0.
const _TEMPLATE kTemplates[VIEW_KINDS] = {
    {kCockpit, kCockpitNames, 2},
    {kPov, kPovNames, 2},
    {kFollow, kFollowNames, 1},
    {kFlyBy, kFlyByNames, 1},
    {kTargetLock, kTargetLockNames, 1},
    {kWingman, kWingmanNames, 2},
    {kMissile, kMissileNames, 2},
    {kTarget, kTargetNames, 2},
    {kStatus, kStatusNames, 1},
    {kHorizon, kHorizonNames, 1},
    {kDefense, kDefenseNames, 1},
    {kNavigation, kNavigationNames, 1},
    {kAttack, kAttackNames, 1},
    {kStores, kStoresNames, 1},
    {kStick, kStickNames, 1},
    {kThrottle, kThrottleNames, 1},
    {kHud, kHudNames, 1},
    {kTargetCamera, kTargetCameraNames, 1},
    {kLookLeft, kLookLeftNames, 1},
    {kLookRight, kLookRightNames, 1},
    {kLookUp, kLookUpNames, 1},
    {kLookBack, kLookBackNames, 1},
    {kEjection, kEjectionNames, 1},
};

// The cockpit-look camera eases toward the offsets; the look angles follow it.
void ease_look(int32_t pitch, int32_t yaw) {
  // Without the look camera there is nothing to ease, so the offsets take effect at once.
  if (!cam_CockpitLook) {
    view_Look.pitch = pitch;
    view_Look.yaw = yaw;
    view_Look.roll = 0;
    return;
  }
  // Offsets are degrees with 16 fraction bits and the camera holds float degrees: -0x240000
  // becomes -36.0 and 0x80000 becomes 8.0.
  cam_CockpitLook->wanted.pitch = static_cast<float>(pitch) / 65536.0f;
  cam_CockpitLook->wanted.heading = static_cast<float>(yaw) / 65536.0f;
  // The look is read from current, not from the targets just written, so the view turns only as
  // the camera itself advances toward them.
  view_Look.pitch = static_cast<_BINANGLE>(cam_CockpitLook->current.pitch * 65536.0f);
  view_Look.yaw = static_cast<_BINANGLE>(cam_CockpitLook->current.heading * 65536.0f);
  view_Look.roll = 0;
}

// The common look step of a panel with look offsets pitch and yaw.
void look_step(DCB* object, int32_t panel, int32_t pitch, int32_t yaw) {
  // Stored ahead of the branches so that the early returns below also leave the panel's offsets up
  // to date.
  view_PanelPitch = pitch;
  view_PanelYaw = yaw;
  if (view_Flags & VIEW_EYE_INSIDE2) {
    // With the eye inside and no transition running, the camera is set directly from the pitch
    // offset and the aircraft's position. The look camera and view_Look are left alone, and yaw
    // reaches only view_PanelYaw.
    if (!view_LookTransition) {
      view_CameraAngles = {0, pitch, 0};
      view_CameraPosition = object->position;
      view_CockpitEyePoint(object);
      return;
    }
    ease_look(pitch, yaw);
    view_CockpitCamera(object, nullptr);
    return;
  }
  // Panel 7 passes offsets of zero, so going on from here would pull the view straight ahead on
  // each update; returning early keeps the direction view_Look already holds.
  if (panel == 7 && !view_LookTransition) {
    view_CockpitCamera(object, nullptr);
    return;
  }
  // This setting chooses between easing to the offsets and jumping to them. Panel 7 gets this far
  // only during a transition.
  if (settings_Current.cockpit) {
    ease_look(pitch, yaw);
  } else {
    view_Look.pitch = pitch;
    view_Look.yaw = yaw;
    view_Look.roll = 0;
  }
  view_CockpitCamera(object, nullptr);
}

// Only the targets are zeroed; current keeps its value, so the look swings back instead of
// snapping.
void clear_look_targets() {
  if (!cam_CockpitLook) return;
  cam_CockpitLook->wanted.heading = 0.0f;
  cam_CockpitLook->wanted.pitch = 0.0f;
}

}  // namespace

void view_CockpitEntry(DCB* object, const _VIEW_ENTRY*) {
  view_PanelNumber = 7;
  view_SetProjectionCentreY(disp_ScreenView.height * 32);
  // Outside a transition the targets stay, as panel 7 keeps its look. During one, look_step may
  // set view_Look directly when the cockpit setting is off, and then this call is what zeroes the
  // camera's targets.
  if (view_LookTransition) clear_look_targets();
  look_step(object, 7, 0, 0);
}

void view_CockpitEntryHud(DCB* object, const _VIEW_ENTRY*) {
  view_PanelNumber = 8;
  view_SetProjectionCentreY(disp_ScreenView.height * 64);
  // Unconditional, because look_step can return or set the look directly without touching the
  // camera, which would leave an earlier panel's targets in place.
  clear_look_targets();
  look_step(object, 8, 0, 0);
}

void view_CockpitPanelEntry(DCB* object, const _VIEW_ENTRY* entry) {
  const int32_t panel = entry ? entry->value : 1;
  view_SetProjectionCentreY(disp_ScreenView.height * 64);
  view_PanelNumber = panel;
  // Panel 6 looks 36 degrees down the pitch scale (-0x240000), panels 3 and 5 turn 8 degrees to
  // opposite sides, and other panels get no offset.
  const int32_t pitch = panel == 6 ? -0x240000 : 0;
  const int32_t yaw = panel == 3 ? -0x80000 : (panel == 5 ? 0x80000 : 0);
  look_step(object, panel, pitch, yaw);
}

void pit_AssignViewSlots() {
  for (int32_t k = 0; k < VIEW_KINDS; ++k) {
    // The object a slot watches stays: a respawn runs this reset after the flight's start has pointed the
    // slots at the aircraft, and would otherwise leave every view watching nothing.
    DCB* watched = pit_ViewTemplates[k].object;
    // The values are positional and must follow the field order of _VIEW_SLOT. Apart from the
    // watched object everything returns to its start, so a slot left on its second entry is back
    // on entry 0.
    pit_ViewTemplates[k] = {
        watched, 0, kTemplates[k].count, kTemplates[k].entries, kTemplates[k].names, -0x280000, 0x140000, 0, 0x50000};
    view_Slots[k] = &pit_ViewTemplates[k];
  }
}

namespace {
void clear_display_marks() { hud_DisplayMarks[0] = hud_DisplayMarks[1] = hud_DisplayMarks[2] = 0; }
// Reads the pointer when called, so the view code sees a cockpit model loaded or dropped after the
// hooks were installed.
_PAK_HEADER* cockpit_model() { return pit_CockpitModel; }
}  // namespace

_VIEW_HOOKS pit_ViewHooks() {
  // The braces zero the record, so a hook not assigned below is null rather than garbage.
  _VIEW_HOOKS h{};
  h.clear_display_marks = clear_display_marks;
  h.cockpit_model = cockpit_model;
  h.assign_slots = pit_AssignViewSlots;
  return h;
}

void Avion_ViewMenuOpen(uint32_t buttons, int32_t kind) {
  if (!(buttons & 2)) return;
  // A hot-spot kind is not a panel number: kind 1 selects the horizon view, whose entry carries
  // panel 2. Kinds 3 and 5 both lead to the defense view.
  static const int32_t kKinds[7] = {VIEW_KIND_COCKPIT,       VIEW_KIND_AVION_HORIZON,    VIEW_KIND_AVION_STATUS,
                                    VIEW_KIND_AVION_DEFENSE, VIEW_KIND_AVION_NAVIGATION, VIEW_KIND_AVION_DEFENSE,
                                    VIEW_KIND_AVION_STORES};
  // Keeps kind within the seven entries of kKinds before it is used as an index.
  if (kind < 0 || kind > 6) return;
  frame_SelectViewC(view_Slots[kKinds[kind]]);
}
