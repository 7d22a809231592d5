// Stand-in: the cockpit's view-slot templates and camera entries, the HUD's display marks and the mouse turn of
// the free camera; the cockpit's view-select table (W2-16) and its controls replace it.
#include "cockpit/pit_views.h"

#include "graphics/cam.h"
#include "graphics/disp.h"
#include "graphics/fcam.h"
#include "shell/util.h"
#include "world/dcb.h"

// Provides the view slots, the cockpit camera entries, the HUD's mark bytes and the mouse turn of
// the outside camera. pit_InstallViewHooks comes first, giving the view code the marks and the
// slot assignment; that assignment then fills pit_ViewTemplates from kTemplates and points
// view_Slots at them. The cockpit entries set a panel number and projection centre and finish in
// look_step, which drives cam_CockpitLook or writes the view globals directly. ctrl_FrameInput is
// separate and steers cam_Outside by changing its targets.
uint8_t hud_DisplayMarks[3];
_VIEW_SLOT pit_ViewTemplates[VIEW_KINDS];

namespace {

using E = _VIEW_ENTRY;
// Fields are the camera routine, its flags, a value for that routine and a further word. Both
// entries here carry 0x400, which lets the slot resume at the entry last used.
const E kCockpit[] = {{view_CockpitEntry, 0x32714, 0, 0x670}, {view_CockpitEntryHud, 0x32701, 0, 0x670}};
const E kPov[] = {{view_CockpitEntryHud, 0x23381, 0, 0x670}};
const E kFollow[] = {{view_ChaseCamera, 0x4810, 0, 0x4000}};
const E kFlyBy[] = {{view_TowerCamera, 0, 0, 0x4000}};
const E kTargetLock[] = {{view_CockpitPovEntry, 0x1316, 0, 0xE70}};
const E kWingman[] = {{view_ChaseCamera, 0x4C10, 0, 0x4000}, {view_TowerCamera, 0x400, 0, 0x4000}};
const E kMissile[] = {{view_TowerCamera, 0x400, 0, 0x4000}, {view_ChaseCameraFar, 0x4C10, 0, 0x4000}};
const E kTarget[] = {{view_ChaseCamera, 0x4C10, 0, 0x4000}, {view_TowerCamera, 0x400, 0, 0x4000}};
// The value 1 is the panel number that view_CockpitPanelEntry stores and picks its look offsets
// by.
const E kStatus[] = {{view_CockpitPanelEntry, 0x31104, 1, 0x670}};
const E kHorizon[] = {{view_CockpitPanelEntry, 0x39108, 2, 0x670}};
const E kDefense[] = {{view_CockpitPanelEntry, 0x31104, 3, 0x670}};
const E kNavigation[] = {{view_CockpitPanelEntry, 0x31104, 4, 0x670}};
const E kAttack[] = {{view_CockpitPanelEntry, 0x31104, 5, 0x670}};
const E kStores[] = {{view_CockpitPanelEntry, 0x31104, 6, 0x670}};
const E kStick[] = {{view_CockpitEntry, 0x32714, 0, 0x670}};
const E kThrottle[] = {{view_CockpitPanelEntry, 0x31104, 9, 0x670}};
const E kHud[] = {{view_CockpitPanelEntry, 0x31104, 10, 0x670}};
const E kTargetCamera[] = {{view_TargetCamera, 0, 0, 0x4000}};
const E kLookLeft[] = {{view_CockpitLookPreset, 0x130, 0x180, 0xE70}};
const E kLookRight[] = {{view_CockpitLookPreset, 0x130, 0x80, 0xE70}};
const E kLookUp[] = {{view_CockpitPitchPreset, 0x130, 0x40, 0xE70}};
const E kLookBack[] = {{view_CockpitLookPreset, 0x130, 0x100, 0xE70}};
const E kEjection[] = {{view_ChaseCameraNear, 0x4C10, 0, 0x4000}};

// Entry-name text ids (no display shows them).
const int32_t kNames[] = {0x1C9, 0x1DF};

// count must equal the length of entries. It must also stay within the two names in kNames,
// because the slots share that one list.
struct _TEMPLATE {
  const E* entries;
  uint16_t count;
};
// Indexed by view kind, so the rows have to keep the order of the VIEW_KIND constants.
const _TEMPLATE kTemplates[VIEW_KINDS] = {
    {kCockpit, 2},  {kPov, 1},       {kFollow, 1}, {kFlyBy, 1},    {kTargetLock, 1}, {kWingman, 2},
    {kMissile, 2},  {kTarget, 2},    {kStatus, 1}, {kHorizon, 1},  {kDefense, 1},    {kNavigation, 1},
    {kAttack, 1},   {kStores, 1},    {kStick, 1},  {kThrottle, 1}, {kHud, 1},        {kTargetCamera, 1},
    {kLookLeft, 1}, {kLookRight, 1}, {kLookUp, 1}, {kLookBack, 1}, {kEjection, 1},
};

// The look step of the cockpit entries toward the panel's look offsets.
void look_step(DCB* object, int32_t pitch, int32_t yaw) {
  view_PanelPitch = pitch;
  view_PanelYaw = yaw;
  // With the eye inside and no transition, the camera is placed directly and view_Look and the
  // look camera stay untouched; the yaw offset is then only recorded in view_PanelYaw.
  if ((view_Flags & VIEW_EYE_INSIDE2) && !view_LookTransition) {
    view_CameraAngles = {0, pitch, 0};
    view_CameraPosition = object->position;
    view_CockpitEyePoint(object);
    return;
  }
  if (cam_CockpitLook) {
    // The offsets have 16 fraction bits while the camera works in float degrees, so 0x80000
    // becomes a target of 8.0.
    cam_CockpitLook->wanted.pitch = static_cast<float>(pitch) / 65536.0f;
    cam_CockpitLook->wanted.heading = static_cast<float>(yaw) / 65536.0f;
    // Taken from the camera's current angles, not its targets, so the look follows gradually as
    // the camera moves.
    view_Look.pitch = fcam_RoundToWorld(cam_CockpitLook->current.pitch * 65536.0f);
    view_Look.yaw = fcam_RoundToWorld(cam_CockpitLook->current.heading * 65536.0f);
  } else {
    view_Look.pitch = pitch;
    view_Look.yaw = yaw;
  }
  view_Look.roll = 0;
  view_CockpitCamera(object, nullptr);
}

void clear_look_targets() {
  // The look camera exists only between the creation and the freeing of the standard cameras, so
  // it may be null here.
  if (!cam_CockpitLook) return;
  cam_CockpitLook->wanted.heading = 0.0f;
  cam_CockpitLook->wanted.pitch = 0.0f;
}

}  // namespace

void view_CockpitEntry(DCB* object, const _VIEW_ENTRY*) {
  view_PanelNumber = 7;
  view_SetProjectionCentreY(disp_ScreenView.height * 32);
  if (view_LookTransition) clear_look_targets();
  look_step(object, 0, 0);
}

void view_CockpitEntryHud(DCB* object, const _VIEW_ENTRY*) {
  view_PanelNumber = 8;
  view_SetProjectionCentreY(disp_ScreenView.height * 64);
  // Needed even outside a transition: with the eye inside, look_step returns before it reaches the
  // camera, and old targets would survive.
  clear_look_targets();
  look_step(object, 0, 0);
}

void view_CockpitPanelEntry(DCB* object, const _VIEW_ENTRY* entry) {
  // Without an entry the routine falls back to panel 1, which has no look offset.
  int32_t panel = entry ? entry->value : 1;
  view_PanelNumber = panel;
  view_SetProjectionCentreY(disp_ScreenView.height * 64);
  // Panel 6 gets a pitch of -36 degrees and panels 3 and 5 a yaw of -8 and 8; the rest look
  // straight ahead.
  int32_t pitch = panel == 6 ? -0x240000 : 0;
  int32_t yaw = panel == 3 ? -0x80000 : (panel == 5 ? 0x80000 : 0);
  look_step(object, pitch, yaw);
}

void pit_AssignViewSlots() {
  for (int32_t k = 0; k < VIEW_KINDS; ++k) {
    // The object starts null, so a slot watches nothing until its object is set. The values are
    // positional and follow the field order of _VIEW_SLOT.
    pit_ViewTemplates[k] = {nullptr, 0,      kTemplates[k].count, kTemplates[k].entries, kNames, -0x280000, 0x140000,
                            0,       0x50000};
    view_Slots[k] = &pit_ViewTemplates[k];
  }
}

// Run this before view_AssignSlots. It sets two hooks and leaves the others as they are, and the
// view code gets the address of the marks themselves, not a copy.
void pit_InstallViewHooks() {
  view_Hooks.display_marks = hud_DisplayMarks;
  view_Hooks.assign_slots = pit_AssignViewSlots;
}

bool ctrl_FrameInput(int32_t dx, int32_t dy) {
  // The null test comes first, since without cameras both pointers could be null and compare
  // equal. False tells the caller the movement was not used.
  if (!cam_Outside || cam_Current != cam_Outside || !fcam_StuntCameraOn || !(view_Flags & VIEW_MOUSE_LOOK)) {
    return false;
  }
  // Two degrees of heading per unit of dx and one of pitch per unit of dy, with pitch falling as
  // dy grows: (3, 2) adds 6 and takes away 2. Normalizing keeps the target in [0, 360), so a pitch
  // of -22 is stored as 338.
  cam_Outside->wanted.heading = util_NormalizeDegrees(cam_Outside->wanted.heading + 2.0f * static_cast<float>(dx));
  cam_Outside->wanted.pitch = util_NormalizeDegrees(cam_Outside->wanted.pitch - static_cast<float>(dy));
  return true;
}
