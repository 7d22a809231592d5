// Stand-in: the weapon code's entries that build the server's rounds, missiles, bombs, stores and decoys from a
// player's records; the weapons work replaces it.
#pragma once
#include <cstdint>

#include "combat/weapons/weap_types.h"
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

// Sets an object up as a gun round of the launching type.
void weap_InitBulletObject(DCB* object);
// Launch from the aircraft's station; each answers the new object, or null.
DCB* weap_LaunchMissile(DCB* aircraft, const _LAUNCH_STATION* station);
DCB* weap_SpawnBomb(DCB* aircraft, const _LAUNCH_STATION* station, const _FIX_VECTOR* aim_point);
DCB* weap_SpawnDroppedStore(DCB* aircraft, const _LAUNCH_STATION* station);
// Releases a decoy by the request; answers it, or null.
DCB* weap_ReleaseFlare(const _DECOY_REQUEST* request);
DCB* weap_ReleaseChaff(const _DECOY_REQUEST* request);
