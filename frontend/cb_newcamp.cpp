// Stand-in: the registry routines of the campaign pilot screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbNCAccept(intptr_t) {}
void cbNCBack(intptr_t) {}
void cbNCEdit(intptr_t) {}
void cbNCClear(intptr_t) {}
void cbNCCancel(intptr_t) {}
void cbNCOk(intptr_t) {}
void cbNCStatTogL(intptr_t) {}
void cbNCStatTogR(intptr_t) {}
void cbNCCampTogL(intptr_t) {}
void cbNCCampTogR(intptr_t) {}
void cbNCSlot0(intptr_t) {}
void cbNCSlot1(intptr_t) {}
void cbNCSlot2(intptr_t) {}
void cbNCSlot3(intptr_t) {}
void cbNCSlot4(intptr_t) {}
void cbNCSlot5(intptr_t) {}
void cbNCSlot6(intptr_t) {}
void cbNCSlot7(intptr_t) {}
void cbNCSlot8(intptr_t) {}
void cbNCSlot9(intptr_t) {}
