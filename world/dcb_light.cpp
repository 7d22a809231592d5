// Stand-in: the object drawing's face-light levels (floor, ceiling, the outside floor); the object drawing (W2-07)
// gives them their values and readers.
#include "world/dcb_light.h"

// Written by the cockpit eye point every tick of a cockpit view.
int32_t dcb_LightFloor = 0;
int32_t dcb_LightCeiling = 0x3F;
int32_t dcb_LightFloorOutside = 0;
