// Stand-in: the server's round restart; the mission start and restart work replaces it.
#pragma once

// Rebuilds the server's world for a new round.
void session_RestartRound();
