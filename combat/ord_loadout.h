// A loadout from its begin to its end: weapons put on the aircraft's stations by type and count.
#pragma once
#include <cstdint>

void ord_BeginLoadout();
// Loads count weapons of the type onto the stations that can carry them.
void ord_AutoLoad(int32_t type, int32_t count);
// Commit 1 writes the loadout into the player's description, 0 leaves the description as it was.
void ord_EndLoadout(int32_t commit);
