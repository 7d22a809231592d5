// Developer console toggles and cheat flags.
#pragma once
#include <cstdint>

// The console's 18 toggle words, each 0 (off) or 1 (on).
struct _DBG_TOGGLES {
  int32_t blur;                // terrain drawn without the blur mode bit
  int32_t invincible;          // the player's aircraft is not destroyed by hits and crashes
  int32_t unhittable;          // hits, crashes and kills ignore the player's aircraft
  int32_t mmx_off;             // the plain rasteriser family is in use
  int32_t frame_rate;          // the frame-rate page is drawn
  int32_t debug;               // the debug switch
  int32_t info;                // the aircraft's flight-information lines are drawn
  int32_t unlimited_ammo;      // releases take nothing and empty weapons stay ready
  int32_t bright_cockpit;      // the cockpit is lit at the maximum light level
  int32_t hw3d_info;           // the hardware renderer's statistics lines are drawn
  int32_t quiet;               // overlays and message lines are hidden
  int32_t move_when_paused;    // while paused the aircraft's position can be tweaked
  int32_t cockpit_only;        // the view is cleared to white before the cockpit models
  int32_t weapon_overlay;      // the weapon debug overlay
  int32_t bomb_overlay;        // bomb tracking
  int32_t object_overlay;      // object markers
  int32_t hp_overlay;          // hit-point labels
  int32_t inverted_autolevel;  // the autopilot's level mode flies inverted
};
static_assert(sizeof(_DBG_TOGGLES) == 72, "18 words");
extern _DBG_TOGGLES dbg_Toggles;

// Zeroes all 18 words.
void dbg_ClearToggles();
