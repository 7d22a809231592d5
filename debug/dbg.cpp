// Stand-in: the developer console's toggles and cheat flags; the console of a later wave replaces it.
// Only the block lives here.
#include "debug/dbg.h"

#include <cstring>

uint8_t dbg_Toggles[72];

void dbg_ClearToggles() { std::memset(dbg_Toggles, 0, sizeof(dbg_Toggles)); }
