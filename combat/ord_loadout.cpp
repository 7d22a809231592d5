// Stand-in: a loadout from begin to end (nothing is loaded: the player's description keeps its stations).
#include "combat/ord_loadout.h"

void ord_BeginLoadout() {}
void ord_AutoLoad(int32_t, int32_t) {}
void ord_EndLoadout(int32_t) {}
