// Stand-in: the tactical map's zoom; there is no map to zoom.
#include "cockpit/hud/tmap.h"

void tmap_ZoomIn(int32_t) {}
void tmap_ZoomOut(int32_t) {}
