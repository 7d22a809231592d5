// Stand-in: the launching weapon type and the player's weapon index; the weapon types work replaces it.
#include "combat/weap_types.h"

const _WEAPON_TYPE* weap_Launching = nullptr;
int32_t weap_PlayerTypeIndex = -1;
