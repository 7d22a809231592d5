// Cockpit display utilities: the display geometry of the current 2-D target, the saved drawing target around panel
// and HUD paints, the scaled rectangles, the closure rate, the map zoom and the block fill.
#pragma once
#include <cstdint>

#include "shell/fix.h"

struct DCB;

// The display geometry of the current 2-D target (16.16 scales, the origin in pixels).
extern int32_t pit_DisplayScaleX;
extern int32_t pit_DisplayScaleY;
extern int32_t pit_DisplayOrigin[2];
extern int32_t pit_MarkerScale;
extern int32_t pit_MapZoom;  // 16.16, 1.25 to 100.0
constexpr int32_t PIT_MAP_ZOOM_MIN = 0x14000;
constexpr int32_t PIT_MAP_ZOOM_MAX = 0x640000;

// pit_MapZoom - step, kept within 1.25 and 100.0.
void frame_ZoomMap(int32_t step);

// The angles of the player's aircraft frozen by the cockpit-only view before it draws the cockpit at zero attitude.
extern _ATTITUDE pit_FrozenCockpitAngles;
// Saves the current drawing target (one level) and loads the viewing rotation: the frozen angles in a view with
// flag 0x8000 and no look transition, else the player aircraft's attitude.
void frame_SaveViewport();
// Puts the saved target back, selects the rasteriser family for its depth and makes the screen's view current.
void frame_RestoreViewport();
// The rectangle between two 320-layout corners, scaled by pit_DisplayScaleX and moved by pit_DisplayOrigin, drawn
// as an outline or filled in the 2-D context's line colour, into the current target without clipping.
void frame_ScaledLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void frame_ScaledFillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The closure rate between the other object and the own one: positive while the range shrinks.
int32_t frame_ClosureRate(const DCB* other, const DCB* own);
// Writes the value over count bytes (a positive multiple of 32) of the destination.
void frame_FillBlock(void* destination, uint32_t value, int32_t count);
// The map display: both scales the screen's, the marker scale, a zero rotation, the player's angles kept.
void pit_MapViewSet();
extern _ATTITUDE pit_MapAngles;
