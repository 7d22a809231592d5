// Stand-in: the in-flight overlays' chat censor list; the overlay pages and the chat (W2-16) replace it.
// No censor list is loaded, so no line is censored.
#include "cockpit/ovl.h"

void ovl_CensorLoad() {}
bool ovl_CensorCheck(const char*) { return false; }
