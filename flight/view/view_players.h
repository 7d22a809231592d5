// Stand-in: the player's views flag; frame composition replaces it.
// The flag that is 1 while the player's views may be changed.
#pragma once
#include <cstdint>

extern int32_t view_PlayerViewsOn;
