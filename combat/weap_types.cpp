// Stand-in: the launching weapon type, the player's weapon index and the hit counts; the weapon types work replaces it.
#include "combat/weap_types.h"

const _WEAPON_TYPE* weap_Launching = nullptr;
int32_t weap_PlayerTypeIndex = -1;
int32_t weap_TypeHitCounts[39];

int32_t weap_HitCount(int32_t type) { return type >= 0 && type < 39 ? weap_TypeHitCounts[type] : 0; }
