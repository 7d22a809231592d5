// Stand-in: the weapon type being launched and the player's weapon type index; the weapon types work replaces it.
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
