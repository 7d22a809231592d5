// Stand-in: the chat line and its censor list; no line opens (the page swallows its keys), no list is loaded and
// no line is censored.
#include "cockpit/overlay/chat.h"

void chat_Open(int32_t) {}
void chat_Draw() {}
void chat_Key() {}
void ovl_CensorLoad() {}
bool ovl_CensorCheck(const char*) { return false; }
