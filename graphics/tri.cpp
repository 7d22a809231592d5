// Triangle set-up. The clipping and dispatch arrive with the triangle module; until then
// only the shared near-plane depth lives here.
#include "graphics/tri.h"

int32_t tri_NearPlane = 0x1000;
