// The in-flight page selection, pause and map flags and squadron table as the client calls them.
#include "cockpit/ovl_msg.h"

#include <cstring>

#include "cockpit/overlay/ovl.h"
#include "flight/view/frame_render.h"
#include "shell/session_flags.h"

namespace {
// The squadron names the server sent: kept for the run.
char g_squadrons[OVL_SQUADRONS][22];
}  // namespace

void ovl_ShowPage(int32_t page) { frame_SelectOverlayPage(page); }
bool ovl_PageShown() { return ovl_PageOpen() || frame_PageKeys; }
bool ovl_MapShown() { return ovl_State.map_shown != 0; }
bool ovl_Paused() { return game_Paused != 0; }

int32_t ovl_SquadronSet(int32_t index, const char* name) {
  if (index < 0 || index >= OVL_SQUADRONS || !name) return -1;
  std::memset(g_squadrons[index], 0, sizeof g_squadrons[index]);
  std::strncpy(g_squadrons[index], name, sizeof g_squadrons[index] - 1);
  return 0;
}
