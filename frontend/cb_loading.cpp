// Stand-in: the registry routines of the loading screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbSplashExit(intptr_t) {}
