// Stand-in: the mission goals (the mission state block is kept and cleared and the condition prefix is read; no goal is
// tracked and no shot is counted).
#include "combat/goal.h"

#include <cstdlib>
#include <cstring>

#include "combat/missions/goal.h"

_GOAL_MISSION_STATE goal_MissionState;

void goal_ClearMissionState() { std::memset(&goal_MissionState, 0, sizeof goal_MissionState); }

int32_t goal_MissionResult() {
  int32_t result;
  std::memcpy(&result, goal_MissionState.bytes, sizeof result);
  return result;
}

void goal_SetMissionResult(int32_t result) { std::memcpy(goal_MissionState.bytes, &result, sizeof result); }

_PLAYER_SHOTS player_ShotStats;
_PLAYER_SHOTS player_AddWeaponTally;

namespace {

// "(CV", blanks, an optional "!" when negated is asked for, a number: true with the number.
bool read_prefix(const char* text, bool negated, long* n) {
  if (std::strncmp(text, "(CV", 3) != 0) return false;
  const char* p = text + 3;
  while (*p == ' ') ++p;
  if (negated) {
    if (*p != '!') return false;
    ++p;
  }
  char* end = nullptr;
  *n = std::strtol(p, &end, 10);
  return end != p;
}

bool variable_set(long n) { return n >= 0 && n < GOAL_CAMPAIGN_STATE && goal_CampaignVars[n] != 0; }

}  // namespace

const char* goal_ParseConditionPrefix(const char* text) {
  if (!text) return nullptr;
  long n = 0;
  if (read_prefix(text, false, &n)) {
    if (!variable_set(n)) return nullptr;
  } else if (read_prefix(text, true, &n)) {
    if (variable_set(n)) return nullptr;
  }
  const char* plus = std::strchr(text, '+');
  return plus ? plus + 1 : text;
}

int32_t goal_CareerEjections = 0;
