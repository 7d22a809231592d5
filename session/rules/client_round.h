// The client's side of mission start and restart: the set-up of every flight, the restart of a round or of the
// player, the clean-up before a new level, and the reset of the client's object pools.
#pragma once

// Messages, target cycling, camera, cockpit, stars and sun, the viewed object and countermeasures of a new flight.
void session_ClientFlightSetup();
// The client's part of a round or player restart: queues, pools, views and the player's aircraft start again.
void session_ClientRestart();
// The client's level clean-up before a new level's start-up message is taken: the client level's memory goes.
void session_ClientLevelCleanup();
// Resets the client's replica, common and special pools (and, on a pure client, its static pool and the terrain
// tables) and empties its active and registered lists; the player pool stays.
void session_ClientResetPools();
