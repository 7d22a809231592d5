// The game-rules table in force. The rule tables arrive with the session module; until then no
// game's rules are in force.
#include "session/rules.h"

const _GAME_RULES* rules_Current = nullptr;
