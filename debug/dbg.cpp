// Console toggles. The console's commands arrive with the debug module; until then only the record lives here.
#include "debug/dbg.h"

_DBG_TOGGLES dbg_Toggles;

void dbg_ClearToggles() { dbg_Toggles = {}; }
