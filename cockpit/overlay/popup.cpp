// Stand-in: the abort-mission pop-up menu; no menu opens, so page 1 shows nothing and swallows its keys.
#include "cockpit/overlay/popup.h"

void chat_AbortMenuOpen() {}
