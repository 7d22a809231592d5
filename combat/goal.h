// The mission goals: the mission state block that every flight starts from cleared, the campaign
// condition prefix of goal and briefing texts (over the campaign variables of combat/missions/goal.h),
// and the player's shot records.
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

// A text's "(CV n)+" or "(CV !n)+" condition: null when it fails, else the text after its first "+"
// (the whole text without one). A variable number outside the block reads as clear.
const char* goal_ParseConditionPrefix(const char* text);

// The player's shot statistics and weapon tally of the last flight: {weapon type, count} pairs.
constexpr int32_t GOAL_SHOT_RECORDS = 32;
struct _PLAYER_SHOTS {
  int32_t count;
  struct {
    int32_t type, shots;
  } records[GOAL_SHOT_RECORDS];
};
extern _PLAYER_SHOTS player_ShotStats;
extern _PLAYER_SHOTS player_AddWeaponTally;
// The career ejection count, added to the career totals at mission end.
extern int32_t goal_CareerEjections;
