// Stand-in: nothing to set up, restart or clean; the mission start and restart work replaces it.
#include "session/rules/client_round.h"

void session_ClientFlightSetup() {}
void session_ClientRestart() {}
void session_ClientLevelCleanup() {}
