// Stand-in: the registry routines of the animation screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbAnimeAccept(intptr_t) {}
void cbAnimeBack(intptr_t) {}
