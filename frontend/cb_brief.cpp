// Stand-in: the registry routines of the mission briefing, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbMisAccept(intptr_t) {}
void cbMisBack(intptr_t) {}
void cbMisUp(intptr_t) {}
void cbMisDown(intptr_t) {}
void cbMisLoadOut(intptr_t) {}
void cbMisStats(intptr_t) {}
void cbMisMap(intptr_t) {}
void cbMBSkip(intptr_t) {}
