// Stand-in: the server half's entry points; the server tick and player slots work replaces it.
#pragma once
#include <cstdint>

struct DCB;

void Server_Init();
// One server tick; non-zero asks a server-only game to end.
int32_t Server_Tick();
void Server_Draw();
void Server_Shutdown();
// Seats the player whose arguments are in net_JoinArgs (a joined player, or the local one).
void Server_OnPlayerJoined();
// The first object of the server's active list with that serial id, or null.
DCB* Server_FindObjectById(uint32_t id);
