// Stand-in: pages are not shown; the overlay pages work replaces it.
#include "cockpit/ovl_msg.h"

#include <cstring>

namespace {
char g_squadrons[OVL_SQUADRONS][22];
}  // namespace

void ovl_ShowPage(int32_t) {}
bool ovl_PageShown() { return false; }
bool ovl_MapShown() { return false; }
bool ovl_Paused() { return false; }
int32_t ovl_SquadronSet(int32_t index, const char* name) {
  if (index < 0 || index >= OVL_SQUADRONS || !name) return -1;
  std::memset(g_squadrons[index], 0, sizeof g_squadrons[index]);
  std::strncpy(g_squadrons[index], name, sizeof g_squadrons[index] - 1);
  return 0;
}
