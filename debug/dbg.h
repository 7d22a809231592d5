// Developer console toggles and cheat flags.
#pragma once
#include <cstdint>

// The 72-byte block of console toggles.
extern uint8_t dbg_Toggles[72];
void dbg_ClearToggles();
