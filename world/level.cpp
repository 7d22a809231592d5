// The level's shared records.
#include "world/level.h"

#include <cstring>

_LEVEL Level;
int32_t level_Region = -1;
int32_t level_TimeOfDay = 0;
int32_t level_Night = 0;
char level_MissionFile[LEVEL_FILE_NAME];
char level_RefFile[LEVEL_FILE_NAME];
char level_StartupMission[LEVEL_FILE_NAME];
uint32_t level_LoadDuration = 0;
_TEXT_RESOURCE* bin_GameStrings2 = nullptr;

void level_ResetGlobals() {
  std::memset(&Level, 0, sizeof Level);
  level_Region = -1;
  level_TimeOfDay = 0;
  level_Night = 0;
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
