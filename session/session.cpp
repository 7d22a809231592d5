// Session counters. The game modes arrive with the session module; until then no server runs.
#include "session/session.h"

uint32_t session_ServerFrameNumber() { return 0; }
int32_t session_PlayersConnected() { return 0; }
int32_t session_PlayersConnectedMost() { return 0; }
