// The level's shared records.
#include "world/level.h"

#include <cstring>

_LEVEL Level;
namespace {
// The level's region (0-based, -1 not yet chosen), time of day (0-based, 0 is day) and night
// flag; set by the level's art and the session's level rotation, kept across levels.
int32_t g_region = -1;
int32_t g_time_of_day = 0;
int32_t g_night = 0;
}  // namespace
int32_t const& level_Region = g_region;
int32_t const& level_TimeOfDay = g_time_of_day;
int32_t const& level_Night = g_night;
void level_SetRegion(int32_t region) { g_region = region; }
void level_SetTimeOfDay(int32_t time_of_day) { g_time_of_day = time_of_day; }
void level_SetNight(int32_t night) { g_night = night; }
char level_MissionFile[LEVEL_FILE_NAME];
char level_RefFile[LEVEL_FILE_NAME];
char level_StartupMission[LEVEL_FILE_NAME];
uint32_t level_LoadDuration = 0;
_TEXT_RESOURCE* bin_GameStrings2 = nullptr;

void level_ResetGlobals() {
  std::memset(&Level, 0, sizeof Level);
  g_region = -1;
  g_time_of_day = 0;
  g_night = 0;
  Level.sam_list.capacity = 128;
  Level.bomb_target_list.capacity = 128;
  Level.object_table.capacity = 256;
  Level.base_marker_list.capacity = 64;
  Level.wild_weasel_list.capacity = 128;
  Level.lased_target_list.capacity = 128;
}

namespace {
// The globals start as after a reset.
const bool kReset = (level_ResetGlobals(), true);
}  // namespace
