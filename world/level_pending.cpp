// Stand-in: the level globals that the level loader owns; level loading (W2-06) replaces it.
// The globals are held here, cleared, until level loading fills them.
#include "world/level_pending.h"

#include <cstring>

_LEVEL Level;

void level_ResetGlobals() {
  std::memset(&Level, 0, sizeof Level);
  Level.region = -1;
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
