// Input map. The action table arrives with the controls module; until then no map is
// loaded and there are no events to reset.
#include "cockpit/inmap.h"

int32_t inmap_Inactive = 0;

void inmap_EventsReset() {}
void inmap_TextLoad() {}
void inmap_TextFree() {}
