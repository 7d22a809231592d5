// Stand-in: the pilot's ejection; the ejection work replaces it (no seat leaves, the aircraft flies on).
#include "world/flight/eject.h"

void eject_Start(DCB*) {}
