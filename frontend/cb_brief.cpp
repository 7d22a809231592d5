// The mission briefing (WndMisBrief): the mission file, the briefing text and header from the mission's
// texts, the pilot's route, the default loadout once per visit, the campaign's settling after a flight,
// and the accept that hands the mission to the host game mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "combat/goal.h"
#include "combat/missions/goal.h"
#include "combat/ord_loadout.h"
#include "flight/model/plane.h"
#include "frontend/clk.h"
#include "frontend/mnu.h"
#include "frontend/mnu_callbacks.h"
#include "frontend/mnu_pilot.h"
#include "platform/plat_win.h"
#include "session/net/gamemode.h"
#include "session/server.h"
#include "shell/bin.h"
#include "shell/bytes.h"
#include "shell/clock.h"
#include "shell/emem.h"
#include "shell/mem.h"
#include "shell/screen_chain.h"
#include "shell/session_flags.h"
#include "shell/settings.h"
#include "shell/winput.h"
#include "sound/snd_music.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/pak.h"

// Runs the mission briefing as one screen of the chain. Entry settles which mission is meant,
// writes its name to level_MissionFile, and only then reads that file for the route, the mounts
// and the text, so those steps must keep their order. The button callbacks choose the next screen
// and set mnu_ScreenDone to ask for the exit. Leaving undoes the click region, the scroll binding
// and the text. mnu_PilotSlot and the flags below outlive a visit, which is how a flight's shots
// are settled once and the mounts are not rebuilt on a plain re-entry.
const _SCREEN_DESC mnu_MisBriefScreen = {mnu_MisBriefEnter, mnu_MisBriefUpdate, mnu_MisBriefDraw, mnu_MisBriefLeave, 0};

// Kept for the run: the screen that opened the briefing, the skip button's state on entry and the
// flags that live across the loadout, map and statistics screens of one visit.
const _SCREEN_DESC* mnu_BriefingOrigin = &mnu_QuickMisScreen;
int32_t mnu_SkipButtonState = MNU_DISABLED;
// Nonzero while the mounts from mnu_DefaultLoadout still stand. Accept and back clear it, so the
// next entry builds them again.
int32_t mnu_LoadoutPrepared = 0;
// When set, the next entry leaves the campaign stock alone; that entry then clears it.
int32_t mnu_MissionSkipped = 0;
// While the screen runs.
char* mnu_BriefingText = nullptr;
char mnu_BriefingHeader[256] = {};

namespace {

// The thumbnail and its click region (this product's layout).
constexpr int32_t kMapX = 393, kMapY = 53, kMapRight = 624, kMapBottom = 284;
// The lines are numbered from 1 to this value; higher numbers are not looked up.
constexpr int32_t kBriefLines = 16;
// Byte offsets into the record that orf_ObjectRecord returns.
constexpr int32_t kObjectSide = 13, kObjectWaypointSet = 21;

// Null outside a visit, and also when entry returns early for the main menu, so the leave routine
// tests it.
_CLICK_REGION* g_map_region = nullptr;

// Gives an empty string for a missing id or text, so the result can go straight to a %s.
const char* str(const char* id) {
  _MNU_STRING* s = mnu_StringFind(mnu_Context, id);
  return s && s->text ? s->text : "";
}

bool user_mission() { return mnu_UserMissionFile[0] != 0; }

// Can be null when no user mission is set and nothing is selected; callers have to test it.
const _QUICK_MISSION* briefing_record() { return user_mission() ? &mnu_UserMission : mnu_QuickMissionSelected(); }

void map_click(_CLICK_REGION*, intptr_t) { cbMisMap(0); }

// The region is stored from zero but its string ids count from one, so region 0 reads HO_REGION_1.
// The time of day goes into its id unchanged.
void format_header(const _QUICK_MISSION& m) {
  char tod[32], region[32];
  std::snprintf(tod, sizeof tod, "HO_TOD_%d", m.header[MNU_QM_TIME_OF_DAY]);
  std::snprintf(region, sizeof region, "HO_REGION_%d", m.header[MNU_QM_REGION] + 1);
  if (session_IsQuickMission)
    std::snprintf(mnu_BriefingHeader, sizeof mnu_BriefingHeader, "%s%c%c%s%c%c%s %s %s %s%c%c", str("QM_LABEL"), '\r',
                  '\n', m.title, '\r', '\n', str("QM_TIME"), str(tod), str("QM_REGION"), str(region), '\r', '\n');
  else
    std::snprintf(mnu_BriefingHeader, sizeof mnu_BriefingHeader, "%s %d %s %d%c%c%s%c%c%s %s %s %s%c%c", str("MB_CAMP"),
                  m.campaign, str("MP_MISSION"), m.mission, '\r', '\n', m.title, '\r', '\n', str("QM_TIME"), str(tod),
                  str("QM_REGION"), str(region), '\r', '\n');
}

// One counted line's text after its first "+", with the markers replaced.
void append_line(std::string* out, const char* text) {
  // What stands before the plus is the condition, not text to show; a line without a plus adds
  // nothing. For example, "x+Go" adds "Go".
  const char* plus = std::strchr(text, '+');
  if (!plus) return;
  for (const char* p = plus + 1; *p;) {
    if (std::strncmp(p, "<CR>", 4) == 0) {
      *out += "\r\n";
      p += 4;
    } else if (std::strncmp(p, "<TAB>", 5) == 0) {
      *out += "     ";
      p += 5;
    } else {
      *out += *p++;
    }
  }
}

}  // namespace

// Puts the menu's string table in place of bin_GameStrings while the mission is read. Both ways
// out after the swap restore the previous table before freeing this one, or the global would point
// at freed memory.
void mnu_BriefingTextBuild() {
  const _QUICK_MISSION* record = briefing_record();
  _TEXT_RESOURCE* table = bin_LoadC("VRXMENU.BIN");
  if (!table) return;
  _TEXT_RESOURCE* previous = bin_GameStrings;
  bin_SetGameStrings(table);
  // Without a record the load is not attempted, and a failed load ends here too, so the text of an
  // earlier build stays.
  if (!record || orf_Load(level_MissionFile, 0) < 0) {
    bin_SetGameStrings(previous);
    emem_Free(table);
    return;
  }
  char group[32];
  // A user mission reads group "MISS 1 BRIEF"; otherwise the number at byte 12 of the header
  // counts from zero, so 4 gives "MISS 5 BRIEF".
  std::snprintf(group, sizeof group, "MISS %d BRIEF", user_mission() ? 1 : bytes_S32(record->header + 12) + 1);
  std::string text;
  for (int32_t k = 1; k <= kBriefLines; ++k) {
    char item[16];
    std::snprintf(item, sizeof item, "LINE %d", k);
    const _TEXT_RESOURCE_ENTRY* e = bin_FindEntryC(Level.mission.text, group, item);
    if (!e || !e->data || !goal_ParseConditionPrefix(e->data)) continue;
    append_line(&text, e->data);
  }
  if (mnu_BriefingText) mem_Free(mnu_BriefingText);
  // May point into the local string, so it has to be copied before the function returns.
  const char* shown = text.empty() ? str("NO_DESC") : text.c_str();
  const size_t size = std::strlen(shown) + 1;
  // The size includes the terminator: 100 characters give 101, and 2 * (101 + 64) asks for 330
  // bytes.
  mnu_BriefingText = static_cast<char*>(mem_Alloc(uint32_t(2 * (size + 64)), 4, 0, "mnu MB Mission Briefing"));
  if (mnu_BriefingText) std::memcpy(mnu_BriefingText, shown, size);
  format_header(*record);
  mnu_TextSetValue(mnu_Context, "TxtMBBriefHeader", mnu_BriefingHeader);
  mnu_ScrollSetText(mnu_Context, "ScrollMB", mnu_BriefingText ? mnu_BriefingText : "");
  mnu_ScrollBind(mnu_Context, "ScrollMB");
  // The entries came from Level.mission.text, so the mission is released only after the lines have
  // been copied out.
  orf_Free();
  bin_SetGameStrings(previous);
  emem_Free(table);
}

// Fills the route only when it is empty, so one already there survives re-entry. A nonzero
// campaign_state discards it first, which is why entry calls this before resetting that state.
void mnu_RouteFromMission() {
  _PILOT_SLOT& pilot = mnu_PilotSlot;
  if (pilot.campaign_state != 0) pilot.route_length = 0;
  if (pilot.route_length != 0) return;
  if (orf_Load(level_MissionFile, ORF_FATAL) < 0) return;
  for (int32_t i = 0; i < Level.mission.object_count; ++i) {
    const uint8_t* o = orf_ObjectRecord(i);
    // The first object of side 2 decides; the loop stops there even if its waypoint set is out of
    // range.
    if (!o || o[kObjectSide] != 2) continue;
    const int32_t set = o[kObjectWaypointSet];
    if (set < Level.mission.waypoint_list_count && Level.mission.waypoint_lists) {
      const _ORF_SHARE& share = Level.mission.waypoint_lists[set];
      // Limits the count to the route's room and turns a negative count or a missing list into
      // zero, before the cast to size_t could make a negative number huge.
      int32_t count = share.count < MNU_ROUTE_MAX ? share.count : MNU_ROUTE_MAX;
      if (count < 0 || !share.first) count = 0;
      std::memcpy(pilot.route, share.first, size_t(count) * MNU_WAYPOINT_SIZE);
      pilot.route_length = uint32_t(count);
    }
    break;
  }
  orf_Free();
}

void mnu_DefaultLoadout() {
  ord_BeginLoadout();
  if (orf_Load(level_MissionFile, ORF_FATAL) >= 0) {
    session_HasLocalPlayer = 1;
    pak_FlushCache();
    for (int32_t k = 0; k < Level.mission.lists_a_count; ++k) {
      // Entries are 8 bytes apart, so entry 3 starts at byte 24; only the 16-bit values at bytes 0
      // and 2 are used.
      const uint8_t* p = Level.mission.lists_a + k * 8;
      ord_AutoLoad(bytes_U16(p), bytes_U16(p + 2));
    }
    orf_Free();
  }
  ord_EndLoadout(1);
}

void mnu_MisBriefEnter() {
  // Sampled before mnu_FrontEndInit, so the later tests see the state on arrival.
  const bool after_flight = mnu_Context->mark == nullptr;
  mnu_ScreenDone = 0;
  mnu_FrontEndInit();
  if (after_flight) {
    std::srand(app_TickCount.load());
    // Picks 2 or 3; a campaign_state of 1 replaces it with 1 further down.
    snd_SetMusicVariable(1, 2 + std::rand() % 2);
  }
  if (session_IsQuickMission) {
    mnu_SkipButtonState = MNU_DISABLED;
  } else {
    mnu_CampStockLoad(mnu_PilotSlot.slot);
    mnu_QuickMissionSelect(mnu_PilotSlot.campaign, mnu_PilotSlot.mission);
  }
  // The thumbnail of the mission's region.
  const _QUICK_MISSION* shown =
      user_mission() && session_IsQuickMission ? &mnu_UserMission : mnu_QuickMissionSelected();
  char image[MNU_NAME];
  // Image names count from one: region 2 shows ImageSMap3, and no record falls back to ImageSMap1.
  std::snprintf(image, sizeof image, "ImageSMap%d", shown ? shown->header[MNU_QM_REGION] + 1 : 1);
  _MNU_IMAGE_AREA* map = mnu_ImageAreaFind(mnu_Context, "ImageMisBriefMap");
  if (!map) {
    _MNU_IMAGE_AREA a = {};
    std::snprintf(a.name, sizeof a.name, "ImageMisBriefMap");
    std::snprintf(a.window_name, sizeof a.window_name, "WndMisBrief");
    std::snprintf(a.image_name, sizeof a.image_name, "%s", image);
    a.x = kMapX;
    a.y = kMapY;
    mnu_ImageAreaBind(mnu_Context, &a);
    mnu_ImageAreaAddSorted(mnu_Context, &a);
  } else {
    std::snprintf(map->image_name, sizeof map->image_name, "%s", image);
    map->image = nullptr;
    map->x = kMapX;
    map->y = kMapY;
    mnu_ImageAreaBind(mnu_Context, map);
  }

  mnu_WindowHideAll(mnu_Context);
  mnu_WindowActivate(mnu_Context, "WndMisBrief");
  mnu_WindowShow(mnu_Context, "WndMisBrief");
  mnu_CursorSelect(mnu_Context, "Cursor1");
  mnu_AcceptHookSet([](int32_t) { cbMisAccept(0); });
  mnu_CancelHookSet([](int32_t) { cbMisBack(0); });
  mnu_HoverCount = 0;

  // The mission file the level loader opens.
  if (const _QUICK_MISSION* selected = mnu_QuickMissionSelected())
    std::snprintf(level_MissionFile, sizeof level_MissionFile, "Z%dM%d.ORF", selected->campaign, selected->mission);
  else
    std::snprintf(level_MissionFile, sizeof level_MissionFile, "%s", level_StartupMission);
  if (user_mission()) {
    // The quick-mission screen takes only a name that fits the level's file name.
    std::strncpy(level_MissionFile, mnu_UserMissionFile, sizeof level_MissionFile - 1);
    // strncpy writes no terminator when the name fills the space it is given.
    level_MissionFile[sizeof level_MissionFile - 1] = 0;
  }
  mnu_RouteFromMission();

  _PILOT_SLOT& pilot = mnu_PilotSlot;
  if (pilot.new_campaign && !session_IsQuickMission) {
    // Clearing new_campaign and saving the slot keeps this from counting again on the next entry.
    pilot.medals++;
    pilot.new_campaign = 0;
    mnu_CampStockSave(pilot.slot);
  }
  // Leaves for the main menu before any loadout, text or click region is made.
  if (pilot.campaign_state == 2) {
    state_SetNext(&mnu_MainMenu);
    pilot.campaign_state = 0;
    mnu_ScreenDone = 1;
    return;
  }
  if (pilot.campaign_state == 1) {
    snd_SetMusicVariable(1, 1);
    if (!mnu_MissionSkipped && !session_IsQuickMission) {
      // Campaigns count from one and the stock from zero, so campaign 2 uses index 1. Five shots
      // of a type change its stock by -5, while the added weapons' tally raises it.
      const int32_t index = pilot.campaign - 1;
      for (int32_t i = 0; i < player_ShotStats.count && i < GOAL_SHOT_RECORDS; ++i)
        mnu_CampStockAdd(index, player_ShotStats.records[i].type, -player_ShotStats.records[i].shots);
      for (int32_t i = 0; i < player_AddWeaponTally.count && i < GOAL_SHOT_RECORDS; ++i) {
        mnu_CampStockAdd(index, player_AddWeaponTally.records[i].type, player_AddWeaponTally.records[i].shots);
        // Emptied once booked, so the same weapons cannot be added to the stock twice.
        player_AddWeaponTally.records[i].shots = 0;
      }
      player_AddWeaponTally.count = 0;
      mnu_CampStockSave(pilot.slot);
    }
    pilot.campaign_state = 0;
    mnu_SkipButtonState = MNU_DISABLED;
  } else if (!session_IsQuickMission && after_flight) {
    mnu_SkipButtonState = MNU_NORMAL;
  }
  if (!mnu_LoadoutPrepared) {
    mnu_DefaultLoadout();
    mnu_LoadoutPrepared = 1;
  }
  if (session_IsQuickMission)
    std::memset(goal_CampaignVars, 0, sizeof goal_CampaignVars);
  else
    std::memcpy(goal_CampaignVars, pilot.campaign_vars, sizeof goal_CampaignVars);
  mnu_ButtonSetRepeat(mnu_Context, "BtnMBUp", 8, 1);
  mnu_ButtonSetRepeat(mnu_Context, "BtnMBDown", 8, 1);
  mnu_BriefingTextBuild();
  state_SetReturnTo(mnu_BriefingOrigin);
  g_map_region = clk_RegionAdd(&clk_Panel, kMapX, kMapY, kMapRight, kMapBottom, 0);
  if (g_map_region) clk_HandlerAdd(g_map_region, CLK_LEFT_DOWN, map_click, 0);
  mnu_ButtonSetState(mnu_Context, "BtnMisSkip", mnu_SkipButtonState);
  // Cleared only after the settling above has read it.
  mnu_MissionSkipped = 0;
  mnu_Update(mnu_Context);
  const _SCREEN_DESC* previous = state_Chain.previous;
  if (previous == &mnu_AnimeScreen)
    mnu_TransitionSet(mnu_Context, mnu_TransOutKind, "WndMisBrief", mnu_MisBriefRedraw, "TRANSITION_IN", nullptr);
  else
    mnu_TransitionSet(mnu_Context, mnu_TransInKind, "WndMisBrief", mnu_MisBriefRedraw, "TRANSITION_OUT", nullptr);
}

int32_t mnu_MisBriefUpdate() {
  if (mnu_ScreenUpdate()) return 1;
  const char* names[2] = {"BtnMBUp", "BtnMBDown"};
  // The virtual key's low seven bits plus 128 index the key table: VK_UP is 38, giving 166, and
  // VK_DOWN is 40, giving 168.
  const int32_t keys[2] = {128 + (VK_UP & 0x7F), 128 + (VK_DOWN & 0x7F)};
  for (int32_t i = 0; i < 2; ++i) {
    if (!winput_Keys.down[keys[i]]) continue;
    const int32_t state = mnu_ButtonGetState(mnu_Context, names[i]);
    if (state != MNU_PRESSED && state != MNU_DISABLED) mnu_ButtonSetState(mnu_Context, names[i], MNU_PRESSED);
  }
  return 0;
}

// Serves both the transition and the ordinary draw, so the two show the same picture.
void mnu_MisBriefRedraw() {
  mnu_WindowsDraw(mnu_Context);
  mnu_TextsDraw(mnu_Context, "WndMisBrief");
  mnu_ImageAreasDraw(mnu_Context);
}

void mnu_MisBriefDraw() { mnu_ScreenDraw(mnu_MisBriefRedraw); }

void mnu_MisBriefLeave() {
  if (g_map_region) clk_RegionRemove(&clk_Panel, g_map_region);
  g_map_region = nullptr;
  // Unbound before the text it shows is freed.
  mnu_ScrollUnbind(mnu_Context, "ScrollMB");
  if (mnu_BriefingText && mnu_Context->mark) mem_Free(mnu_BriefingText);
  mnu_BriefingText = nullptr;
  if (!session_IsQuickMission) mnu_CampStockClear();
  mnu_SkipButtonState = mnu_ButtonGetState(mnu_Context, "BtnMisSkip");
  // A state of 0 is stored as disabled, ready for the next entry to apply.
  if (mnu_SkipButtonState == 0) mnu_SkipButtonState = MNU_DISABLED;
}

void cbMisAccept(intptr_t) {
  std::memset(goal_CampaignVars, 0, sizeof goal_CampaignVars);
  session_IsServer = 1;
  session_IsLocal = 1;
  session_IsMission = 1;
  session_HasLocalPlayer = 1;
  Server_RegisterNetCallbacks();
  state_SetNext(&mnu_AnimeScreen);
  state_SetReturnTo(&mnu_MisBriefScreen);
  state_SetGameMode(&client_HostMode);
  // Makes the next briefing rebuild the mounts, so the doubling below starts from fresh counts: 4
  // becomes 8, not 16 on a second accept.
  mnu_LoadoutPrepared = 0;
  if (settings_Current.fun_mode == 1) {
    for (_LOADOUT_MOUNT_DESC& m : PlayerDescription.ordnance_mount_description) {
      if (m.weapon_type == -1) continue;
      m.count *= 2;
      m.count2 *= 2;
    }
  }
  mnu_ScreenDone = 1;
}

void cbMisBack(intptr_t) {
  state_GoBack();
  // An empty route lets mnu_RouteFromMission read the next mission's waypoints.
  mnu_PilotSlot.route_length = 0;
  std::memset(mnu_PilotSlot.route, 0, sizeof mnu_PilotSlot.route);
  mnu_LoadoutPrepared = 0;
  mnu_ScreenDone = 1;
}

void cbMisUp(intptr_t) {
  if (_MNU_SCROLL* s = mnu_ScrollFind(mnu_Context, "ScrollMB")) mnu_ScrollUp(s);
}

void cbMisDown(intptr_t) {
  if (_MNU_SCROLL* s = mnu_ScrollFind(mnu_Context, "ScrollMB")) mnu_ScrollDown(s);
}

// The loadout, statistics and map screens are not built yet: their routines do nothing.
void cbMisLoadOut(intptr_t) {}
void cbMisStats(intptr_t) {}
void cbMisMap(intptr_t) {}

// Skipping moves a campaign on; campaigns have no screen yet, so a quick mission's skip does nothing.
void cbMBSkip(intptr_t) {}
