// The quick-mission list: the scan of every campaign's mission files at start-up and the look-ups.
#include "frontend/mnu_quick.h"

#include <cstdio>
#include <cstring>

#include "shell/app_profile.h"
#include "shell/bin.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/settings.h"
#include "world/level.h"
#include "world/orf.h"

// Kept for the run.
_QUICK_MISSION_LIST mnu_QuickMissionList = {nullptr, 0};
// A position in list order, not a mission number; it survives a rebuild, and mnu_QuickMissionAt
// checks it against the new count.
int32_t mnu_QuickMisSelected = 0;
int32_t mnu_CampaignCount = 0;
int32_t mnu_CampaignMissions[MNU_CAMPAIGNS] = {};
char mnu_UserMissionFile[MNU_USER_FILE] = {};
_QUICK_MISSION mnu_UserMission = {};

namespace {

// Campaigns from here to 63 hold quick missions only: they are unlocked at once and left out of
// the campaign counts.
constexpr int32_t kFirstQuickCampaign = 29;
constexpr int32_t kMissionsPerCampaign = 15;

void copy_text(char* out, int32_t size, const char* text) { std::snprintf(out, static_cast<size_t>(size), "%s", text); }

}  // namespace

// Reads the mission now in Level, so it must run between orf_Load and orf_Free. Without a title
// the record stays untouched; a missing description becomes an empty string.
bool mnu_QuickMissionTexts(_QUICK_MISSION* r, int32_t group_number) {
  char group[32];
  std::snprintf(group, sizeof group, "MISS %d HEADERS", group_number);
  const _TEXT_RESOURCE_ENTRY* title = bin_FindEntryC(Level.mission.text, group, "TITLE");
  if (!title || !title->data) return false;
  copy_text(r->title, MNU_QM_TITLE, title->data);
  const _TEXT_RESOURCE_ENTRY* description = bin_FindEntryC(Level.mission.text, group, "DESCRIPTION");
  copy_text(r->description, MNU_QM_DESCRIPTION, description && description->data ? description->data : "");
  return true;
}

void mnu_QuickMissionListBuild() {
  const int32_t disk_first = file_State.disk_first;
  file_SetDiskOnly(0);
  // The scan probes for many files that may not exist, so error boxes stay off until it ends.
  file_SetErrorBoxes(0);
  mnu_QuickMissionListFree();
  mnu_CampaignCount = 0;
  std::memset(mnu_CampaignMissions, 0, sizeof mnu_CampaignMissions);
  // The quick campaigns go first, which puts their missions at the head of the list and gives them
  // the lowest indexes.
  for (int32_t c = kFirstQuickCampaign; c < MNU_CAMPAIGNS; ++c) mnu_QuickMissionScan(c);
  for (int32_t c = 1; c < kFirstQuickCampaign; ++c) mnu_QuickMissionScan(c);
  file_SetErrorBoxes(1);
  file_SetDiskOnly(disk_first);
}

// Without its zcamp file a campaign is skipped, even if mission files for it exist.
void mnu_QuickMissionScan(int32_t c) {
  char name[32];
  std::snprintf(name, sizeof name, "zcamp%02d.bin", c);
  if (!file_ExistsEx(name)) return;
  if (c < kFirstQuickCampaign) mnu_CampaignCount++;
  for (int32_t n = 1; n <= kMissionsPerCampaign; ++n) {
    std::snprintf(name, sizeof name, "z%dm%d.orf", c, n);
    // A gap in the numbering does not end the scan: with missions 1 and 3 present, both are
    // listed.
    if (orf_Load(name, 0) < 0) continue;
    char probe[32];
    std::snprintf(probe, sizeof probe, "MISS %d HEADERS", n);
    // Checked before the allocation, so that no record is made for a mission without a title or
    // header.
    if (!bin_FindEntryC(Level.mission.text, probe, "TITLE") || !Level.mission.header) {
      orf_Free();
      continue;
    }
    auto* r = static_cast<_QUICK_MISSION*>(mem_Alloc(sizeof(_QUICK_MISSION), 4, 0, "mnuQuick mission_ptr"));
    if (!r) {
      orf_Free();
      continue;
    }
    std::memset(r, 0, sizeof *r);
    mnu_QuickMissionAppend(r);
    mnu_QuickMissionTexts(r, n);
    // The header has to be copied, as orf_Free below releases the mission it belongs to.
    std::memcpy(r->header, Level.mission.header, MNU_QM_HEADER);
    r->campaign = c;
    r->mission = n;
    if (c >= kFirstQuickCampaign) {
      r->unlocked = 1;
    } else {
      mnu_CampaignMissions[c]++;
      // A stored progress of 3 opens missions 1 to 3 of that campaign. Otherwise unlocked keeps
      // the 0 from the memset.
      if ((app_OptionFlags & APP_OPT_UNLOCKED) || settings_Current.campaign[c] >= n || (r->header[MNU_QM_FLAGS] & 1))
        r->unlocked = 1;
    }
    orf_Free();
  }
}

_QUICK_MISSION* mnu_QuickMissionFind(int32_t campaign, int32_t mission) {
  for (_QUICK_MISSION* r = mnu_QuickMissionList.head; r; r = r->next)
    if (r->campaign == campaign && r->mission == mission) return r;
  return nullptr;
}

// When no record matches, the earlier selection stays.
void mnu_QuickMissionSelect(int32_t campaign, int32_t mission) {
  int32_t index = 0;
  for (_QUICK_MISSION* r = mnu_QuickMissionList.head; r; r = r->next, ++index)
    if (r->campaign == campaign && r->mission == mission) {
      mnu_QuickMisSelected = index;
      return;
    }
}

_QUICK_MISSION* mnu_QuickMissionAt(int32_t index) {
  if (index < 0 || index >= mnu_QuickMissionList.count) return nullptr;
  _QUICK_MISSION* r = mnu_QuickMissionList.head;
  for (int32_t i = 0; r && i < index; ++i) r = r->next;
  return r;
}

_QUICK_MISSION* mnu_QuickMissionSelected() { return mnu_QuickMissionAt(mnu_QuickMisSelected); }

// The list takes over the record and later releases it with mem_Free, so it must come from
// mem_Alloc. Walking the links themselves lets an empty list take the same path as a filled one.
void mnu_QuickMissionAppend(_QUICK_MISSION* record) {
  if (!record) return;
  record->next = nullptr;
  _QUICK_MISSION** at = &mnu_QuickMissionList.head;
  while (*at) at = &(*at)->next;
  *at = record;
  mnu_QuickMissionList.count++;
}

void mnu_QuickMissionListFree() {
  _QUICK_MISSION* r = mnu_QuickMissionList.head;
  while (r) {
    // The link is read before the record that holds it is freed.
    _QUICK_MISSION* next = r->next;
    mem_Free(r);
    r = next;
  }
  mnu_QuickMissionList = {nullptr, 0};
  mnu_CampaignCount = 0;
  std::memset(mnu_CampaignMissions, 0, sizeof mnu_CampaignMissions);
}
