// Stand-in: the sky's shared words; the sky renderer (W2-02) replaces it.
// Only the shared words live here.
#include "graphics/sky.h"

int32_t sky_CloudDeck = 0;
