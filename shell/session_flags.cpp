// The session flags, at their start-up values: no server runs and the player is local.
#include "shell/session_flags.h"

int32_t session_IsServer = 0;
int32_t session_IsLocal = 0;
int32_t session_IsMission = 0;
int32_t session_IsQuickMission = 0;
int32_t session_HasLocalPlayer = 1;
int32_t session_IsCaptureFlag = 0;
uint8_t session_ExitRequest = 0;
int32_t game_Paused = 0;
