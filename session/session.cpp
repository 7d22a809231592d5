// Stand-in: the session's counters; the game modes (W2-11) replace it.
// No server runs: every counter answers 0.
#include "session/session.h"

uint32_t session_ServerFrameNumber() { return 0; }
int32_t session_PlayersConnected() { return 0; }
int32_t session_PlayersConnectedMost() { return 0; }
