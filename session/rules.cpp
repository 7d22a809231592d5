// Stand-in: the game-rules table in force; the game rules (W2-14) replace it.
// No game's rules are in force.
#include "session/rules.h"

const _GAME_RULES* rules_Current = nullptr;
