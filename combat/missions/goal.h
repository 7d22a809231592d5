// Stand-in: the mission's goal lists, statistics and campaign state as the mission pages read them; the goals
// work replaces it (the result word is combat/goal.h's).
#pragma once
#include <cstdint>

// One goal list: its items and counts.
struct _GOAL_ITEM {
  int32_t achieved;
  const char* text;
};
struct _GOAL_LIST {
  _GOAL_ITEM* items;
  int32_t count;
  int32_t active;
  int32_t remaining;
};
enum : int32_t { GOAL_PRIMARY, GOAL_SECONDARY, GOAL_BONUS, GOAL_FAIL, GOAL_LISTS };
extern _GOAL_LIST goal_Lists[GOAL_LISTS];

// The mission statistics: four leading counters, five weapon-class records and the per-weapon records.
struct _GOAL_WEAPON_RECORD {
  int32_t type;
  int32_t counters[4];  // shots, hits, and two more
  int32_t fifth;
};
struct _GOAL_MISSION_STATS {
  int32_t leading[4];
  int32_t block_words[2];
  _GOAL_WEAPON_RECORD classes[5];
  int32_t weapon_count;
  _GOAL_WEAPON_RECORD weapons[32];
};
extern _GOAL_MISSION_STATS goal_MissionStats;
extern _GOAL_MISSION_STATS goal_SavedMissionStats;
// The campaign state block and its saved copy.
constexpr int32_t GOAL_CAMPAIGN_STATE = 2832;
extern uint8_t goal_CampaignVars[GOAL_CAMPAIGN_STATE];
extern uint8_t goal_SavedCampaignVars[GOAL_CAMPAIGN_STATE];
// Puts every goal of the mission back to pending (round restart).
void goal_ResetGoals();
