// Stand-in: the weapon type being launched, the player's weapon type index and the types' hit counts; the weapon types
// work replaces it.
#pragma once
#include <cstdint>

// The fields of a weapon type that the launch records carry.
struct _WEAPON_TYPE {
  int32_t index;              // 0-38
  uint32_t separation_time;   // ticks of falling clear
  uint32_t separation_accel;  // acceleration while falling clear
};

// The type whose round is being launched or jettisoned, or null.
extern const _WEAPON_TYPE* weap_Launching;
// The player's current weapon type index, -1 for none.
extern int32_t weap_PlayerTypeIndex;

// The hit count of each of the 39 types for random damage (all 0 until a test sets them).
extern int32_t weap_TypeHitCounts[39];
// 0 for a type outside 0..38.
int32_t weap_HitCount(int32_t type);
