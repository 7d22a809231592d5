// Stand-in: the client's per-flight set-up, restart and level clean-up; the mission start and restart work replaces it.
#pragma once

// Messages, cameras, sky and countermeasures of a new flight.
void session_ClientFlightSetup();
// The client's part of a round or player restart.
void session_ClientRestart();
// The client's level clean-up before a new level's start-up message is taken.
void session_ClientLevelCleanup();
