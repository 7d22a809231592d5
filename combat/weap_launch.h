// Stand-in: the weapon code's entries that build the server's rounds, missiles, bombs, stores and decoys from a
// player's records; the weapons work replaces it.
#pragma once
#include <cstdint>

#include "shell/fix.h"

struct DCB;
struct _DCB_POOL;

// The release offset (aircraft axes) and the separation of the store being launched.
struct _LAUNCH_STATION {
  _FIX_VECTOR offset;
  uint32_t separation_time;
  uint32_t separation_accel;
};
// The decoy request: where and from which pool a decoy is released, and whether for a remote player.
struct _DECOY_REQUEST {
  _FIX_VECTOR position;
  _DCB_POOL* pool;
  int32_t remote;
  uint8_t lock;  // 2 locked
};

// Makes weapon type 0-38 the launching type.
void weap_SelectTypeByIndex(int32_t index);
// Sets an object up as a gun round of the launching type.
void weap_InitBulletObject(DCB* object);
// Launch from the aircraft's station; each answers the new object, or null.
DCB* weap_LaunchMissile(DCB* aircraft, const _LAUNCH_STATION* station);
DCB* weap_SpawnBomb(DCB* aircraft, const _LAUNCH_STATION* station, const _FIX_VECTOR* aim_point);
DCB* weap_SpawnDroppedStore(DCB* aircraft, const _LAUNCH_STATION* station);
// Releases a decoy by the request; answers it, or null.
DCB* weap_ReleaseFlare(const _DECOY_REQUEST* request);
DCB* weap_ReleaseChaff(const _DECOY_REQUEST* request);

// A weapon type's flag word (0x1 gun, 0x8 bomb, 0x10 fuel pod, 0x20 missile) and the game text number of its long
// name; 0 for a type outside 0..38 or not known.
uint32_t weap_TypeFlags(int32_t type);
int32_t weap_TypeNameText(int32_t type);
