// Stand-in: the mission triggers; the trigger engine of the mission code replaces it.
// No mission has open triggers, so a posted event meets no condition and no timer runs.
#include "combat/trig.h"

_MISSION_EVENT trig_Event;

void trig_PostEvent() {}
void trig_TickTimers() {}
void trig_ResetMission() {}
