// Stand-in: no weapon type is known, so no round, missile, bomb, store or decoy is made (each launch answers null)
// and no type has flags or a name.
#include "combat/weap_launch.h"

_FIX_VECTOR weap_StationOffset;
uint32_t weap_SeparationTime = 0;
uint32_t weap_SeparationAccel = 0;
_DECOY_REQUEST weap_Decoy;

void weap_SelectTypeByIndex(int32_t) {}
void weap_InitBulletObject(DCB*) {}
DCB* weap_LaunchMissile(DCB*) { return nullptr; }
DCB* weap_SpawnBomb(DCB*, const _FIX_VECTOR*) { return nullptr; }
DCB* weap_SpawnDroppedStore(DCB*) { return nullptr; }
DCB* weap_ReleaseFlare() { return nullptr; }
DCB* weap_ReleaseChaff() { return nullptr; }
uint32_t weap_TypeFlags(int32_t) { return 0; }
int32_t weap_TypeNameText(int32_t) { return 0; }
