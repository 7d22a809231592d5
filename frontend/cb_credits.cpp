// Stand-in: the registry routines of the credits screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbCredBack(intptr_t) {}
