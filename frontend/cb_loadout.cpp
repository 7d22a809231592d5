// Stand-in: the registry routines of the loadout screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

// Defines the loadout screen's callbacks with empty bodies, so that code naming them links. Back
// and accept neither choose a screen nor set mnu_ScreenDone, and the select routines leave
// PlayerDescription as it was, so the mounts prepared by the briefing go on to the flight
// unchanged by them.
void cbLOOutHover(intptr_t) {}
void cbLOHoverX(intptr_t) {}
void cbLOHover0(intptr_t) {}
void cbLOHover1(intptr_t) {}
void cbLOHover2(intptr_t) {}
void cbLOHover3(intptr_t) {}
void cbLOHover4(intptr_t) {}
void cbLOBack(intptr_t) {}
void cbLOAccept(intptr_t) {}
void cbLOSel1L(intptr_t) {}
void cbLOSel2L(intptr_t) {}
void cbLOSel3L(intptr_t) {}
void cbLOSel4L(intptr_t) {}
void cbLOSel5L(intptr_t) {}
void cbLOSel1R(intptr_t) {}
void cbLOSel2R(intptr_t) {}
void cbLOSel3R(intptr_t) {}
void cbLOSel4R(intptr_t) {}
void cbLOSel5R(intptr_t) {}
void cbLOYawL(intptr_t) {}
void cbLOYawR(intptr_t) {}
void cbLOZoomIn(intptr_t) {}
void cbLOZoomOut(intptr_t) {}
void cbLOSimTog(intptr_t) {}
void cbLODef(intptr_t) {}
void cbLOInfo0(intptr_t) {}
void cbLOInfo1(intptr_t) {}
void cbLOInfo2(intptr_t) {}
void cbLOInfo3(intptr_t) {}
void cbLOInfo4(intptr_t) {}
