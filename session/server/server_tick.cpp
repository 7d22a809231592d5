// Stand-in: a server half that runs no world and seats nobody; the server tick and player slots work replaces it.
#include "session/server/server_tick.h"

void Server_Init() {}
int32_t Server_Tick() { return 0; }
void Server_Draw() {}
void Server_Shutdown() {}
void Server_OnPlayerJoined() {}
DCB* Server_FindObjectById(uint32_t) { return nullptr; }
