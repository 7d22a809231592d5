// Stand-in: the chat line; the chat line work replaces it.
// The chat line page (its censor list is the server's: session/ovl_censor.h).
#pragma once
#include <cstdint>

// Opens an empty chat line to the target: 0 all, 1 the squadron.
void chat_Open(int32_t target);
// The chat page's draw and key routines.
void chat_Draw();
void chat_Key();
