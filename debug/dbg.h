// Stand-in: the developer console's toggles and cheat flags; the console of a later wave replaces it.
// Developer console toggles and cheat flags.
#pragma once
#include <cstdint>

// The 72-byte block of console toggles.
extern uint8_t dbg_Toggles[72];
void dbg_ClearToggles();
