// The session's flags and the server counters that other subsystems read.
#pragma once
#include <cstdint>

// Server and client run in this process.
extern int32_t session_IsLocal;
// This process has a local player (0 only on a dedicated server).
extern int32_t session_HasLocalPlayer;

uint32_t session_ServerFrameNumber();
int32_t session_PlayersConnected();
int32_t session_PlayersConnectedMost();

// This process runs the server.
extern int32_t session_IsServer;
// Single-player mission mode.
extern int32_t session_IsMission;
