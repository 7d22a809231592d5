// Stand-in: the local player's aircraft record as the session reads it; the player aircraft work replaces it.
#pragma once
#include <cstdint>

struct DCB;

// The local player's aircraft and radar targets, cleared when a flight starts.
struct _PLAYER_GLOBALS {
  DCB* object;      // the player's aircraft object, or null
  DCB* targets[4];  // the radar target list
  int32_t target_count;
};
extern _PLAYER_GLOBALS Player;
