// Stand-in: the registry routines of the quick-mission screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbQMAccept(intptr_t) {}
void cbQMBack(intptr_t) {}
void cbQMUser(intptr_t) {}
void cbQMSel0(intptr_t) {}
void cbQMSel1(intptr_t) {}
void cbQMSel2(intptr_t) {}
void cbQMSel3(intptr_t) {}
void cbQMSel4(intptr_t) {}
void cbQMSel5(intptr_t) {}
void cbQMUp(intptr_t) {}
void cbQMDown(intptr_t) {}
