// Stand-in: the registry routines of the multiplayer screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbMPBack(intptr_t) {}
void cbMPSearch(intptr_t) {}
void cbMPJoin(intptr_t) {}
void cbMPHost(intptr_t) {}
void cbMPName(intptr_t) {}
void cbMPConLeft(intptr_t) {}
void cbMPConRight(intptr_t) {}
void cbMPLeft(intptr_t) {}
void cbMPRight(intptr_t) {}
void cbMPIP(intptr_t) {}
void cbMPModem(intptr_t) {}
void cbMPSel0(intptr_t) {}
void cbMPSel1(intptr_t) {}
void cbMPSel2(intptr_t) {}
void cbMPSel3(intptr_t) {}
void cbMPSel4(intptr_t) {}
void cbMPSel5(intptr_t) {}
void cbMPSel6(intptr_t) {}
void cbMPSel7(intptr_t) {}
void cbMPSel8(intptr_t) {}
void cbMPSel9(intptr_t) {}
void cbMPSel10(intptr_t) {}
void cbMPSel11(intptr_t) {}
void cbMPSel12(intptr_t) {}
void cbMPPwOk(intptr_t) {}
void cbMPPwCancel(intptr_t) {}
void cbMPOpt(intptr_t) {}
