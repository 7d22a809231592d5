// Stand-in: the registry routines of the host screen, until that screen is built; each does nothing.
#include "frontend/mnu_callbacks.h"

// Defines the host screen's callbacks with empty bodies, so references to their names still link.
// The argument is left unnamed because it is not read. They set neither a next screen nor
// mnu_ScreenDone, so calling one, in whatever order, does not end the current screen.
void cbHostBack(intptr_t) {}
void cbHostMain(intptr_t) {}
void cbHostHost(intptr_t) {}
void cbHostL1(intptr_t) {}
void cbHostL2(intptr_t) {}
void cbHostL3(intptr_t) {}
void cbHostL4(intptr_t) {}
void cbHostL5(intptr_t) {}
void cbHostL6(intptr_t) {}
void cbHostL7(intptr_t) {}
void cbHostL8(intptr_t) {}
void cbHostL9(intptr_t) {}
void cbHostL10(intptr_t) {}
void cbHostL11(intptr_t) {}
void cbHostR1(intptr_t) {}
void cbHostR2(intptr_t) {}
void cbHostR3(intptr_t) {}
void cbHostR4(intptr_t) {}
void cbHostR5(intptr_t) {}
void cbHostR6(intptr_t) {}
void cbHostR7(intptr_t) {}
void cbHostR8(intptr_t) {}
void cbHostR9(intptr_t) {}
void cbHostR10(intptr_t) {}
void cbHostR11(intptr_t) {}
void cbHostServer(intptr_t) {}
void cbHostGame(intptr_t) {}
void cbHostName(intptr_t) {}
void cbHostPw(intptr_t) {}
