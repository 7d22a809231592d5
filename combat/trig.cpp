// Stand-in: the mission triggers; the trigger engine of the mission code replaces it.
// No mission has open triggers, so a posted event meets no condition and no timer runs.
#include "combat/trig.h"

namespace {
// The last event posted; kept for the process's life.
_MISSION_EVENT last_event;
}  // namespace

void trig_PostEvent(const _MISSION_EVENT* event) {
  if (event) last_event = *event;
}
const _MISSION_EVENT& trig_LastEvent() { return last_event; }
void trig_TickTimers() {}
void trig_ResetMission() {}
