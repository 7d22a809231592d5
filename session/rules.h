// Stand-in: the game-rules table in force; the game rules (W2-14) replace it.
// The game-rules table in force.
#pragma once

struct DCB;

// The hooks of a game's rules that the object code calls (null = none).
struct _GAME_RULES {
  void (*object_destroyed)(DCB* object);
};
// The table in use, or null while no game runs.
extern const _GAME_RULES* rules_Current;
