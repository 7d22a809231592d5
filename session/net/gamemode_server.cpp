// The dedicated server's game mode: the server half alone, with no local player.
#include "session/net/gamemode.h"
#include "session/server.h"

const _SCREEN_DESC Server_DedicatedMode = {Server_Init, Server_Tick, Server_Draw, Server_Shutdown, 0};
