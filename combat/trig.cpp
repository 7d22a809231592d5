// Mission events. The trigger engine arrives with the mission code; until then no mission has
// open triggers, so a posted event meets no condition.
#include "combat/trig.h"

_MISSION_EVENT trig_Event;

void trig_PostEvent() {}
