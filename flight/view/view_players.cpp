// Stand-in: the player's views flag, always 1; frame composition replaces it with the flag its flight start sets.
#include "flight/view/view_players.h"

int32_t view_PlayerViewsOn = 1;
