// Stand-in: the mission goals (the mission state block is kept and cleared; no goal is tracked).
#include "combat/goal.h"

#include <cstring>

_GOAL_MISSION_STATE goal_MissionState;

void goal_ClearMissionState() { std::memset(&goal_MissionState, 0, sizeof goal_MissionState); }

int32_t goal_MissionResult() {
  int32_t result;
  std::memcpy(&result, goal_MissionState.bytes, sizeof result);
  return result;
}

void goal_SetMissionResult(int32_t result) { std::memcpy(goal_MissionState.bytes, &result, sizeof result); }
