// The mission goals: the mission state block that every flight starts from cleared.
#pragma once
#include <cstdint>

// The mission state block; it begins with the mission result word.
constexpr int32_t GOAL_MISSION_STATE_SIZE = 17858;
struct _GOAL_MISSION_STATE {
  uint8_t bytes[GOAL_MISSION_STATE_SIZE];
};
extern _GOAL_MISSION_STATE goal_MissionState;
// Clears the whole block (before every flight).
void goal_ClearMissionState();
// The mission result word at the start of the block.
int32_t goal_MissionResult();
// Sets it (0 running, 1 success, 2 failure, 3 aborted).
void goal_SetMissionResult(int32_t result);
