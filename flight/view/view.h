// View slots and their camera routines, the view state they share with the frame, the view
// selection and the look easing.
#pragma once
#include <cstdint>

#include "graphics/viewcam.h"
#include "shell/fix.h"

struct DCB;
struct _VIEW_ENTRY;
struct _PAK_HEADER;

// Places the render camera for one view of the object.
using VIEW_CAMERA_ROUTINE = void (*)(DCB* object, const _VIEW_ENTRY* entry);

struct _VIEW_ENTRY {
  VIEW_CAMERA_ROUTINE camera;
  uint32_t flags;         // the view flags while the entry is shown
  int32_t value;          // read by some camera routines
  int32_t near_distance;  // 1/4096 foot
};

struct _VIEW_SLOT {
  DCB* object;  // null = the slot is empty
  uint16_t entry;
  uint16_t entry_count;
  const _VIEW_ENTRY* entries;
  const int32_t* entry_names;  // game-text ids, one per entry
  _BINANGLE yaw, pitch, roll;  // look or orbit angles kept between visits
  int32_t distance;            // orbit distance, 1/4096 foot
};

// Look yaw, pitch, roll (25-bit angles) and the camera distance (1/4096 foot).
struct _VIEW_LOOK {
  _BINANGLE yaw, pitch, roll;
  int32_t distance;
};

// View flags of an entry.
enum : uint32_t {
  VIEW_KEEP_GROUND_HEADING = 0x1,  // the look stays put while the aircraft turns on the ground
  VIEW_PADLOCK_UP = 0x2,
  VIEW_PANEL_REPAINT = 0x4,
  VIEW_PANEL = 0x8,  // cockpit-only unless a look transition runs
  VIEW_MOUSE_LOOK = 0x10,
  VIEW_EASE_TO_PRESET = 0x20,
  VIEW_EYE_INSIDE = 0x80,
  VIEW_OWN_COCKPIT = 0x100,
  VIEW_FREE_LOOK = 0x200,  // slot angles are not loaded
  VIEW_REMEMBER_ENTRY = 0x400,
  VIEW_TEMPORARY = 0x1000,
  VIEW_RECENTRE = 0x2000,
  VIEW_EYE_INSIDE2 = 0x8000,
  VIEW_LOOK_TRANSITION = 0x10000,
};

// The player's view kinds, the index of view_Slots.
enum : int32_t {
  VIEW_KIND_COCKPIT,
  VIEW_KIND_POV,
  VIEW_KIND_FOLLOW,
  VIEW_KIND_FLY_BY,
  VIEW_KIND_TARGET_LOCK,
  VIEW_KIND_WINGMAN,
  VIEW_KIND_MISSILE,
  VIEW_KIND_TARGET,
  VIEW_KIND_AVION_STATUS,
  VIEW_KIND_AVION_HORIZON,
  VIEW_KIND_AVION_DEFENSE,
  VIEW_KIND_AVION_NAVIGATION,
  VIEW_KIND_AVION_ATTACK,
  VIEW_KIND_AVION_STORES,
  VIEW_KIND_STICK,
  VIEW_KIND_THROTTLE,
  VIEW_KIND_HUD,
  VIEW_KIND_TARGET_CAMERA,
  VIEW_KIND_LOOK_LEFT,
  VIEW_KIND_LOOK_RIGHT,
  VIEW_KIND_LOOK_UP,
  VIEW_KIND_LOOK_BACK,
  VIEW_KIND_EJECTION,
  VIEW_KINDS
};

// The player's slot table: one slot per view kind (null = none).
extern _VIEW_SLOT* view_Slots[VIEW_KINDS];

// What the view code reaches in the layers above it (the cockpit's), set at start-up; a null
// slot does nothing and answers null.
struct _VIEW_HOOKS {
  void (*clear_display_marks)();    // clears the HUD's three symbol marks (the outside cameras)
  _PAK_HEADER* (*cockpit_model)();  // the virtual cockpit's model (null when not loaded)
  void (*close_tactical_map)();     // closes the full-screen tactical map and its page
  void (*assign_slots)();           // points view_Slots at the cockpit's slot templates
};
extern _VIEW_HOOKS view_Hooks;

// View state of the camera routines.
extern DCB* view_Object;        // the current slot's object
extern DCB* view_PlayerObject;  // the player's aircraft while a flight runs
extern _VIEW_LOOK view_Look;
extern _BINANGLE view_AimYaw, view_AimPitch;
extern int32_t view_PanelNumber;
extern uint8_t view_FirstFrameDone;
extern int32_t view_GroundClearance;
extern uint8_t view_LookTransition;
extern _ATTITUDE view_PresetLook;
extern int32_t view_PadlockWeight;  // 16.16
extern int32_t view_PanelPitch, view_PanelYaw;
extern uint32_t view_ChangeTick;

// View state of the selection.
extern _VIEW_SLOT* view_Slot;
extern _VIEW_SLOT* const& view_RequestedSlot;
void view_SetRequestedSlot(_VIEW_SLOT* slot);
// Defined with the frame's shared words of the screen services, which read it (graphics/frame.h).
extern uint32_t view_Flags;
extern _VIEW_SLOT* frame_LastSlot;
extern _VIEW_SLOT* frame_PreviousSlot;
extern uint8_t frame_KeepAngles;
extern int32_t frame_CameraKeys;

constexpr int32_t VIEW_CLEARANCE = 0x40000;
constexpr int32_t VIEW_CLEARANCE_NEAR = 0x30000;
constexpr int32_t VIEW_CLEARANCE_FAR = 0xA0000;

// Per tick, after the objects have moved: the current entry's camera routine.
void view_UpdateCamera();
void view_SetSlotObject(_VIEW_SLOT* slot, DCB* object);
void view_ResetCamera();
// Every slot, the viewed object and the player's object cleared: the objects' memory is about to go.
void view_ForgetObjects();
// Points view_Slots at the cockpit's templates (the aircraft class's reset).
void view_AssignSlots();
// The slot currently shown watches the object: it watches the replacement instead, or without
// one the cockpit view is selected again.
void view_ReplaceViewedObject(DCB* object, DCB* replacement);

// Camera routines.
void view_ChaseCamera(DCB* object, const _VIEW_ENTRY* entry);
void view_ChaseCameraNear(DCB* object, const _VIEW_ENTRY* entry);
void view_ChaseCameraFar(DCB* object, const _VIEW_ENTRY* entry);
void view_TowerCamera(DCB* object, const _VIEW_ENTRY* entry);
void view_TargetCamera(DCB* object, const _VIEW_ENTRY* entry);
void view_CockpitCamera(DCB* object, const _VIEW_ENTRY* entry);
void view_CockpitPovEntry(DCB* object, const _VIEW_ENTRY* entry);
void view_CockpitLookPreset(DCB* object, const _VIEW_ENTRY* entry);
void view_CockpitPitchPreset(DCB* object, const _VIEW_ENTRY* entry);
// The orbit of a model shown in a 2-D screen; the current drawing target stays.
void view_OrbitObjectC(DCB* object);

// Helpers of the camera routines.
void view_AimAtObject(const DCB* object);
void view_KeepCameraAboveGround();
void view_ClearCockpitMarks();
void view_CockpitEyePoint(DCB* object);
// The projection centre y of the screen view (1/128 pixel), made the current drawing target.
void view_SetProjectionCentreY(int32_t centre_y);

// The selection and the look easing.
void frame_SelectView();
void frame_SelectViewC(_VIEW_SLOT* slot);
void frame_SelectPreviousView();
void frame_LoadSlotCameraAngles();
// Per tick, before the cameras move: input_flags is the input packet's, on_ground the player
// aircraft's on-ground byte and yaw_rate its yaw rate per tick.
void frame_EaseCameraAngles(uint32_t input_flags, int32_t on_ground, _BINANGLE yaw_rate);
// The selection as a new process has it (no slot shown, asked for, applied last or before, the look
// and the camera keys at their start): a start in a process that ran the game before takes it.
void view_ResetRunState();
// The view part of the flight start's frame reset: keep-angles byte, last applied slot, the
// missile and target slots' objects, camera keys.
void frame_ResetViewState();
