// The session flags that the front end sets and every layer reads: which halves run here.
#pragma once
#include <cstdint>

// Server and client run in this process.
extern int32_t session_IsLocal;
// This process has a local player (0 only on a dedicated server).
extern int32_t session_HasLocalPlayer;
// This process runs the server.
extern int32_t session_IsServer;
// Single-player mission mode.
extern int32_t session_IsMission;
