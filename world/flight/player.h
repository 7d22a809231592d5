// Stand-in: the local player's aircraft record as the session reads it; the player aircraft work replaces it.
#pragma once
#include <cstdint>

struct DCB;

// The failures of the player's 19 aircraft systems (0 working, 1 failed), the aileron bias drawn when the
// ailerons fail, the word the target upkeep uses, and whether the last failure call failed a working system.
struct _PLAYER_FAILURES {
  int32_t failed[19];
  int32_t aileron_bias;
  int32_t target_word;
  int32_t newly_failed;
};

// The local player's aircraft and radar targets, cleared when a flight starts.
struct _PLAYER_GLOBALS {
  DCB* object;      // the player's aircraft object, or null
  DCB* targets[4];  // the radar target list
  int32_t target_count;
  _PLAYER_FAILURES failures;
};
extern _PLAYER_GLOBALS Player;
