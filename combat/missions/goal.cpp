// Stand-in: no goals are loaded and nothing is counted.
#include "combat/missions/goal.h"

_GOAL_LIST goal_Lists[GOAL_LISTS];
_GOAL_MISSION_STATS goal_MissionStats;
_GOAL_MISSION_STATS goal_SavedMissionStats;
uint8_t goal_CampaignVars[GOAL_CAMPAIGN_STATE];
uint8_t goal_SavedCampaignVars[GOAL_CAMPAIGN_STATE];

void goal_ResetGoals() {}
