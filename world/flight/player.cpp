// Stand-in: the local player's aircraft record; the player aircraft work replaces it with its aircraft code.
#include "world/flight/player.h"

_PLAYER_GLOBALS Player;
