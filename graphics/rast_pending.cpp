// Temporary stand-ins for the screen view and the plug-in slots of the triangle path.
#include "graphics/rast_pending.h"

_SCREEN_VIEW draw_CurrentView = {};
_RAST_PENDING_HW3D rast_PendingHw3d = {};
const uint8_t* rast_PendingCurrentShadeTable = nullptr;
