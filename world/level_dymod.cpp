// Stand-in: dynamic-model lists that never hold a record; the dynamic-model registry work replaces it.
#include "world/level_dymod.h"

_DYMOD* level_ServerDynamicModels = nullptr;
_DYMOD* level_ClientDynamicModels = nullptr;

void level_FreeDynamicList(_DYMOD** list) {
  if (list) *list = nullptr;
}
