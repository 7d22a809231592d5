// Stand-in: the mission triggers; the trigger engine of the mission code replaces it.
// Mission events as the triggers receive them.
#pragma once
#include <cstdint>

// Six 16-bit words {type, id, code, parameter, second type, second id}.
struct _MISSION_EVENT {
  uint16_t type;
  uint16_t id;
  uint16_t code;
  uint16_t parameter;
  uint16_t type2;
  uint16_t id2;
};

// Marks every matching condition of the open mission triggers as met by the event.
void trig_PostEvent(const _MISSION_EVENT* event);
// A copy of the last event posted (zero before the first).
const _MISSION_EVENT& trig_LastEvent();
// Runs the mission timers once per server tick.
void trig_TickTimers();
// Closes the mission's triggers and timers (mission start and round restart).
void trig_ResetMission();
