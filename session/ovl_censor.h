// Stand-in: the chat censor list, loaded at start-up and read by the server; the chat line work replaces it.
#pragma once

// Loads the censor list at start-up.
void ovl_CensorLoad();
// True when the line contains a censored word.
bool ovl_CensorCheck(const char* line);
