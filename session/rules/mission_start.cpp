// Stand-in: a round restart with no mission objects to rebuild; the mission start and restart work replaces it.
#include "session/rules/mission_start.h"

void session_RestartRound() {}
