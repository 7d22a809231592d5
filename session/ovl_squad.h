// Stand-in: the multiplayer pages' squadron table as the server reads it; the squadron pages work replaces it.
#pragma once
#include <cstdint>

struct _PLAYER_SLOT;

// Puts the player into the named squadron with its password (compared in its wire form, never logged).
void ovl_SquadronAssign(_PLAYER_SLOT* slot, const char* name, const char* password);
// The name of squadron entry i, or null.
const char* ovl_SquadronName(int32_t index);
