// Stand-in: no weapon type is known, so no round, missile, bomb, store or decoy is made (each launch answers null)
// and no type has flags or a name.
#include "combat/weap_launch.h"

void weap_SelectTypeByIndex(int32_t) {}
void weap_InitBulletObject(DCB*) {}
DCB* weap_LaunchMissile(DCB*, const _LAUNCH_STATION*) { return nullptr; }
DCB* weap_SpawnBomb(DCB*, const _LAUNCH_STATION*, const _FIX_VECTOR*) { return nullptr; }
DCB* weap_SpawnDroppedStore(DCB*, const _LAUNCH_STATION*) { return nullptr; }
DCB* weap_ReleaseFlare(const _DECOY_REQUEST*) { return nullptr; }
DCB* weap_ReleaseChaff(const _DECOY_REQUEST*) { return nullptr; }
uint32_t weap_TypeFlags(int32_t) { return 0; }
int32_t weap_TypeNameText(int32_t) { return 0; }
