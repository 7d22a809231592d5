// Temporary stand-in for the palette module's current 8-bit shade table.
#include "graphics/rast_pending.h"

const uint8_t* rast_PendingCurrentShadeTable = nullptr;
