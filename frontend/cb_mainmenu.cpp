// Stand-in: the registry routines of the main menu, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbInHover(intptr_t) {}
void cbOutHover(intptr_t) {}
void cbCredits(intptr_t) {}
void cbExit(intptr_t) {}
void cbMulti(intptr_t) {}
void cbNewCamp(intptr_t) {}
void cbOverview(intptr_t) {}
void cbSingle(intptr_t) {}
void cbOptions(intptr_t) {}
