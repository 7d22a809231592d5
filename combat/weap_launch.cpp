// Stand-in: no round, missile, bomb, store or decoy is made (each launch answers null).
#include "combat/weap_launch.h"

void weap_InitBulletObject(DCB*) {}
DCB* weap_LaunchMissile(DCB*, const _LAUNCH_STATION*) { return nullptr; }
DCB* weap_SpawnBomb(DCB*, const _LAUNCH_STATION*, const _FIX_VECTOR*) { return nullptr; }
DCB* weap_SpawnDroppedStore(DCB*, const _LAUNCH_STATION*) { return nullptr; }
DCB* weap_ReleaseFlare(const _DECOY_REQUEST*) { return nullptr; }
DCB* weap_ReleaseChaff(const _DECOY_REQUEST*) { return nullptr; }
