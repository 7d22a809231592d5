// Console toggles. The console arrives with the debug module; until then only the block lives here.
#include "debug/dbg.h"

#include <cstring>

uint8_t dbg_Toggles[72];

void dbg_ClearToggles() { std::memset(dbg_Toggles, 0, sizeof(dbg_Toggles)); }
