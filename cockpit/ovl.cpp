// In-flight overlays. The censor list arrives with the chat module; until then none is loaded.
#include "cockpit/ovl.h"

void ovl_CensorLoad() {}
