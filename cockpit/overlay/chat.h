// Stand-in: the chat line and its censor list; the chat line work replaces it.
// The chat line page and the censor list.
#pragma once
#include <cstdint>

// Opens an empty chat line to the target: 0 all, 1 the squadron.
void chat_Open(int32_t target);
// The chat page's draw and key routines.
void chat_Draw();
void chat_Key();
// Loads the censor list at start-up.
void ovl_CensorLoad();
// True when the line contains a censored word.
bool ovl_CensorCheck(const char* line);
