// Stand-in: the registry routines of the mission map, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbMapBack(intptr_t) {}
void cbMapAccept(intptr_t) {}
void cbMapReset(intptr_t) {}
void cbMapCenter(intptr_t) {}
void cbMapZoomIn(intptr_t) {}
void cbMapZoomOut(intptr_t) {}
void cbMapWPL(intptr_t) {}
void cbMapWPR(intptr_t) {}
void cbMapMoveU(intptr_t) {}
void cbMapMoveR(intptr_t) {}
void cbMapMoveD(intptr_t) {}
void cbMapMoveL(intptr_t) {}
