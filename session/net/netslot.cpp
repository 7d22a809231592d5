// The dynamic-model registry of the server: add and release by reference count, with the announcements.
#include "session/net/netslot.h"

#include <cstdio>
#include <cstring>

#include "flight/model/level_load.h"
#include "session/server.h"
#include "shell/emem.h"

namespace {

NETSLOT_ANNOUNCE g_announce = Server_QueueDynamicModel;

}  // namespace

void netslot_SetAnnounce(NETSLOT_ANNOUNCE routine) { g_announce = routine ? routine : Server_QueueDynamicModel; }

int32_t netslot_AddDynamicModel(const char* file_name) {
  // The length test leaves room for the terminator, so the snprintf below does not cut the name
  // and a later lookup by the same name can match.
  if (!file_name || std::strlen(file_name) >= sizeof(_DYMOD::file_name)) return NETSLOT_NONE;
  _DYMOD_LIST* list = &level_ServerDynamicModels;
  if (_DYMOD* held = level_FindDynamicByName(list, file_name)) {
    // A repeat add raises the count and returns the same slot, with no announcement.
    ++held->references;
    return held->slot;
  }
  int32_t slot = 0;
  // A slot of 255 or above is turned down because 255 is the value that means none.
  if (level_AllocDynamicSlot(list, &slot) != 0 || slot >= NETSLOT_NONE) return NETSLOT_NONE;
  auto* node = static_cast<_DYMOD*>(emem_Alloc("_DYMOD", sizeof(_DYMOD)));
  if (!node) return NETSLOT_NONE;
  std::memset(node, 0, sizeof *node);
  std::snprintf(node->file_name, sizeof node->file_name, "%s", file_name);
  node->slot = slot;
  node->references = 1;
  // The node is filled and linked before the announcement, so the routine sees a complete record.
  level_AddDynamicNode(list, node);
  g_announce(node, 0);
  return slot;
}

void netslot_ReleaseDynamicModel(int32_t slot) {
  _DYMOD* held = level_FindDynamicBySlot(&level_ServerDynamicModels, slot);
  if (!held) return;
  if (held->references > 1) {
    --held->references;
    return;
  }
  g_announce(held, 1);
}
