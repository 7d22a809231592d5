// Stand-in: the registry routines of the multiplayer options screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

void cbMPOptAcept(intptr_t) {}
void cbMPOptSQName(intptr_t) {}
void cbMPOptSQPW(intptr_t) {}
void cbMPOptSideTogL(intptr_t) {}
void cbMPOptSideTogR(intptr_t) {}
