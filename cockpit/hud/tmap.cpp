// Stand-in: the tactical map's zoom (there is no map to zoom) and its drawing (the screen is cleared to black).
#include "cockpit/hud/tmap.h"

#include "graphics/frame.h"

void tmap_ZoomIn(int32_t) {}
void tmap_ZoomOut(int32_t) {}
void ovl_TacMapDraw() { frame_FillScreen(0); }
