// Cockpit display utilities: the display geometry of the current 2-D target, the saved drawing target around panel
// and HUD paints, the scaled rectangles, the closure rate, the map zoom and the block fill.
#pragma once
#include <cstdint>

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
