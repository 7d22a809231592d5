// Sky state. The sky renderer arrives with the graphics module; until then only its
// shared words live here.
#include "graphics/sky.h"

int32_t sky_CloudDeck = 0;
