// Stand-in: the chat line; no line opens (the page swallows its keys).
#include "cockpit/overlay/chat.h"

void chat_Open(int32_t) {}
void chat_Draw() {}
void chat_Key() {}
