// The server counters as the shell reads them: the server's frame, its seated players and their peak.
#include "session/session.h"

#include "session/server.h"

uint32_t session_ServerFrameNumber() { return Server.frame; }
int32_t session_PlayersConnected() { return Server.player_count; }
int32_t session_PlayersConnectedMost() { return Server.peak_players; }
