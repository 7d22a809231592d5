// The session flags that the front end sets and every layer reads: which halves run here, the exit request and the
// paused flag.
#pragma once
#include <cstdint>

// Set by the front end before a game mode starts. A mission sets server, local, mission and
// has-player; a non-dedicated host server, local and has-player; a dedicated server only
// server; a joining client only has-player.
extern int32_t session_IsServer;        // this process runs the server
extern int32_t session_IsLocal;         // server and client run in this process and talk through Bridge
extern int32_t session_IsMission;       // single-player mission: mission rules, no network session
extern int32_t session_IsQuickMission;  // 1 while quick missions are chosen
extern int32_t session_HasLocalPlayer;  // this process has a local player (0 only on a dedicated server)
extern int32_t session_IsCaptureFlag;   // capture-the-flag rules instead of deathmatch

// The exit request that ends or restarts a flight: 0 none, 2 restart the round, 3 restart
// the player, any other value leaves the game mode. Set by the menus, the console, the
// aircraft code and the event handlers; cleared when a game mode starts.
extern const uint8_t& session_ExitRequest;
void session_SetExitRequest(uint8_t request);

// The paused flag of the pause page: set by the PAUSE action, cleared by the pause page and when
// the server opens; the server's objects stand still while it is set in a mission.
extern int32_t game_Paused;
