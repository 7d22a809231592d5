// Session flags and counters. The game modes arrive with the session module; until
// then no server runs.
#include "session/session.h"

int32_t session_IsLocal = 0;
int32_t session_HasLocalPlayer = 1;

uint32_t session_ServerFrameNumber() { return 0; }
int32_t session_PlayersConnected() { return 0; }
int32_t session_PlayersConnectedMost() { return 0; }

int32_t session_IsServer = 0;
int32_t session_IsMission = 0;
