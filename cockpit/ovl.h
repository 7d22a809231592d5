// Stand-in: the in-flight overlays' chat censor list; the overlay pages and the chat (W2-16) replace it.
// In-flight overlays: the chat censor list.
#pragma once

// Loads the censor list at start-up.
void ovl_CensorLoad();
// True when the line contains a censored word.
bool ovl_CensorCheck(const char* line);
