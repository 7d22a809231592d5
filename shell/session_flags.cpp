// The session flags, at their start-up values: no server runs and the player is local.
#include "shell/session_flags.h"

int32_t session_IsServer = 0;
int32_t session_IsLocal = 0;
int32_t session_IsMission = 0;
int32_t session_IsQuickMission = 0;
int32_t session_HasLocalPlayer = 1;
int32_t session_IsCaptureFlag = 0;
int32_t game_Paused = 0;

namespace {
// The exit request; cleared when a game mode starts.
uint8_t exit_request = 0;
}  // namespace

const uint8_t& session_ExitRequest = exit_request;
void session_SetExitRequest(uint8_t request) { exit_request = request; }
