// Stand-in: the server's counters; the server tick and player slots work (W2-12) replaces it.
// No server runs: every counter answers 0.
#include "session/session.h"

uint32_t session_ServerFrameNumber() { return 0; }
int32_t session_PlayersConnected() { return 0; }
int32_t session_PlayersConnectedMost() { return 0; }
