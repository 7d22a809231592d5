// Triangle set-up and dispatch: the shared near-plane depth.
#pragma once
#include <cstdint>

// The near-plane depth in 1/4096 ft; every viewport change resets it to 0x1000.
extern int32_t tri_NearPlane;
