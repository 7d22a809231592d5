// The standard cameras of a flight, the cockpit camera points, the per-tick camera drive and
// the free camera.
#pragma once
#include <cstdint>

#include "graphics/cam.h"
#include "shell/fix.h"

struct DCB;
struct _PAK_HEADER;

// What the client update hands the camera drive each tick.
struct _CAM_TICK {
  const _FFRAME* aircraft_frame;     // the aircraft instance's float frame (null = none)
  const _FVEC* aircraft_velocity;    // metres per tick (null = none)
  uint32_t mode_flags;               // the instance's mode flags
  const DCB* ejection_seat;          // the seat while the ejection flag is set, else null
  int32_t paused;                    // the pause toggle
  uint32_t input_flags;              // the input packet's input flags
  int32_t on_ground;                 // the player aircraft's on-ground byte
  _BINANGLE yaw_rate;                // the player aircraft's yaw rate per tick
  void (*set_canopy)(int32_t open);  // the class's canopy slot (null = none)
};

// Names of the cockpit camera points, and the entry of each panel number 0 to 10 (-1 none).
extern const char* const cam_HotspotNames[22];
extern const int32_t cam_PanelHotspots[11];

// 0 with the model's named point for the panel number (world units), else -1 and (0, 0, 0).
int32_t cam_CockpitPoint(const _PAK_HEADER* model, int32_t panel, _FIX_VECTOR* out);

// The level's cameras: the outside camera seated behind the aircraft frame (null = none) and
// the cockpit-look camera; the look transition ends.
void cam_CreateStandardCameras(const _FFRAME* aircraft_frame);
void cam_FreeStandardCameras();
// After a level is loaded: the outside camera parked behind the player object's placement.
void cam_ResetOutsideCamera(const _FIX_VECTOR* position, const _ATTITUDE* attitude);
// The level's camera reset: every view slot gets its first look angles and distance; with the
// player's object the outside camera is parked behind it.
void cam_ResetLevelCameras();
// The flight start: the start-of-flight sequence begins (outside camera step 0, full gains).
void cam_BeginIntro();

// One tick of camera work, in order: auto-spin, the look easing and the view's camera
// routine, the start-of-flight sequence, the gains, the target frame and lead, the fold and
// both cameras' updates, then the free camera.
void cam_DriveTick(const _CAM_TICK* tick);
// The free camera: while the stunt camera is on and the follow or ejection-seat view is shown,
// the outside camera places the render camera.
void fcam_FreeCameraDrive();
// The debug wire box around the object's placement.
void fcam_DrawObjectBox(const DCB* object, float half_size, int32_t colour);
