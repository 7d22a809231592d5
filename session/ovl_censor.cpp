// Stand-in: the chat censor list; no list is loaded and no line is censored.
#include "session/ovl_censor.h"

void ovl_CensorLoad() {}
bool ovl_CensorCheck(const char*) { return false; }
