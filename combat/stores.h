// Stand-in: releasing one store of the current weapon type, the fuel taken and the refills; the aircraft stores work
// replaces it.
#pragma once
#include <cstdint>

#include "shell/fix.h"

// Releases one round of the player's current weapon type. True when a round went: the
// release point (aircraft axes, 1/4096 ft) and the releasing mount's flag word are then left
// in stores_ReleaseOffset and stores_ReleaseMountFlag.
bool stores_ReleaseOne();
extern _FIX_VECTOR stores_ReleaseOffset;
extern int32_t stores_ReleaseMountFlag;

// The stand-in carries no stores until it is given rounds: count rounds that each leave
// this release point and mount flag (0 empties it).
void stores_StandInLoad(int32_t count, const _FIX_VECTOR* offset, int32_t mount_flag);

// Takes fuel from the current ordnance manager's tanks (never below 0).
void stores_UseFuel(float kg);
// Refills the stores (the stand-in carries none) and fills the tanks to their capacity.
void stores_Reload();
void stores_Refuel();
