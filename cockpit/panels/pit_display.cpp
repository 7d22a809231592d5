// Cockpit display utilities: the display geometry words and the map zoom.
#include "cockpit/panels/pit_display.h"

int32_t pit_DisplayScaleX = 0x10000;
int32_t pit_DisplayScaleY = 0x10000;
int32_t pit_DisplayOrigin[2] = {0, 0};
int32_t pit_MarkerScale = 0x10000;
int32_t pit_MapZoom = 0x10000 * 4;

void frame_ZoomMap(int32_t step) {
  int64_t zoom = static_cast<int64_t>(pit_MapZoom) - step;
  if (zoom < PIT_MAP_ZOOM_MIN) zoom = PIT_MAP_ZOOM_MIN;
  if (zoom > PIT_MAP_ZOOM_MAX) zoom = PIT_MAP_ZOOM_MAX;
  pit_MapZoom = static_cast<int32_t>(zoom);
}
