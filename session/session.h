// The server counters that other subsystems read; the session flags live in shell/session_flags.h.
#pragma once
#include <cstdint>

#include "shell/session_flags.h"

uint32_t session_ServerFrameNumber();
int32_t session_PlayersConnected();
int32_t session_PlayersConnectedMost();
