// The quick-mission list: one record per mission file the installation holds, the campaign counts
// the build finds, the selected mission and the user mission.
#pragma once
#include <cstdint>

constexpr int32_t MNU_QM_HEADER = 196;
constexpr int32_t MNU_QM_TITLE = 128;
constexpr int32_t MNU_QM_DESCRIPTION = 512;
constexpr int32_t MNU_CAMPAIGNS = 64;
constexpr int32_t MNU_USER_FILE = 260;
// Header bytes the screens read.
constexpr int32_t MNU_QM_REGION = 16;
constexpr int32_t MNU_QM_TIME_OF_DAY = 17;
constexpr int32_t MNU_QM_FLAGS = 132;  // bit 0: always available

struct _QUICK_MISSION {
  uint8_t header[MNU_QM_HEADER];  // the mission file's first 196 bytes
  char title[MNU_QM_TITLE];
  char description[MNU_QM_DESCRIPTION];
  uint8_t unlocked;
  int32_t campaign;
  int32_t mission;
  _QUICK_MISSION* next;
};

// The list in the order found (kept for the run).
struct _QUICK_MISSION_LIST {
  _QUICK_MISSION* head;
  int32_t count;
};
extern _QUICK_MISSION_LIST mnu_QuickMissionList;
extern int32_t mnu_QuickMisSelected;
// Campaigns numbered below 29 and their mission counts.
extern int32_t mnu_CampaignCount;
extern int32_t mnu_CampaignMissions[MNU_CAMPAIGNS];
// The mission file chosen with the user-mission button (empty: none) and its record.
extern char mnu_UserMissionFile[MNU_USER_FILE];
extern _QUICK_MISSION mnu_UserMission;

void mnu_QuickMissionListBuild();
void mnu_QuickMissionScan(int32_t campaign);
_QUICK_MISSION* mnu_QuickMissionFind(int32_t campaign, int32_t mission);
void mnu_QuickMissionSelect(int32_t campaign, int32_t mission);
_QUICK_MISSION* mnu_QuickMissionAt(int32_t index);
_QUICK_MISSION* mnu_QuickMissionSelected();
void mnu_QuickMissionAppend(_QUICK_MISSION* record);
void mnu_QuickMissionListFree();
// Fills a record's title and description from the loaded mission's texts of group "MISS n HEADERS";
// false when the group has no TITLE.
bool mnu_QuickMissionTexts(_QUICK_MISSION* record, int32_t group_number);
