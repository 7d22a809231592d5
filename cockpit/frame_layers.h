// The cockpit's side of the flight frame: its toggles, page table, HUD and message routines for frame_Layers.
#pragma once
#include <cstdint>

#include "flight/view/frame_render.h"

// The cockpit's routines for frame_Layers: its toggles cleared, its glass model, its page table,
// the HUD and the message layer. The toggles themselves are read through pit_FrameToggles.
_FRAME_LAYERS pit_FrameLayers();
// The cockpit's toggles that are on, as FRAME_TOGGLE_* bits (the tactical map, the navigation
// overlay, the page toggles and the paused word it shows).
uint32_t pit_FrameToggles();
// The aircraft's HUD on the screen path (frame_Layers.aircraft_hud): over the view with the
// navigation overlay held off, or on the glass with the HUD's suppressed mark set.
void pit_FrameHud(int32_t on_glass);
