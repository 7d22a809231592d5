// Stand-in: the input map's event reset and inactive flag; the input maps and action dispatch (W2-15) replace it.
// No map is loaded and there are no events to reset.
#include "cockpit/inmap.h"

int32_t inmap_Inactive = 0;

void inmap_EventsReset() {}
void inmap_TextLoad() {}
void inmap_TextFree() {}
