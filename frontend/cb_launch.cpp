// Stand-in: the registry routines of the launch screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbLaunchBack(intptr_t) {}
