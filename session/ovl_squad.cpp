// Stand-in: no squadron table exists, so nobody joins a squadron and every entry is empty.
#include "session/ovl_squad.h"

void ovl_SquadronAssign(_PLAYER_SLOT*, const char*, const char*) {}
const char* ovl_SquadronName(int32_t) { return nullptr; }
