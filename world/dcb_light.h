// Stand-in: the object drawing's face-light levels (floor, ceiling, the outside floor); the object drawing (W2-07)
// gives them their values and readers.
#pragma once
#include <cstdint>

// The lowest light level of drawn faces; the cockpit look transition slides it between the two below.
extern int32_t dcb_LightFloor;
// The light level of faces in the panel views.
extern int32_t dcb_LightCeiling;
// The light floor of the views outside the panels.
extern int32_t dcb_LightFloorOutside;
