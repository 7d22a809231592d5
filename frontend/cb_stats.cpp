// Stand-in: the registry routines of the statistics screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbStatsBack(intptr_t) {}
