// Stand-in: mission-unit AI; the AI module of a later wave replaces it.
// Only the product's unit kind lives here; no unit groups or mission statistics exist to count a loss in, no
// wingman or unit hears a player.
#include "combat/ai.h"

int32_t ai_ProductUnitKind = 0;

void ai_CountUnitLoss(DCB*) {}
// No wingmen and no unit behaviour: the player events and locks reach no unit.
void ai_LinkPlayerWingman(DCB*) {}
void ai_StartWingmanScript(DCB*) {}
void ai_NotifyTargetLock(DCB*, DCB*) {}
void ai_NoticeAttacker(DCB*, DCB*, int32_t) {}
int32_t ai_AirborneCount(bool) { return 0; }
void ai_DriftAndExpire(DCB*) {}
DCB* ai_Wingman(const DCB*) { return nullptr; }
int32_t ai_UnitState(const DCB*) { return 0; }
DCB* ai_NearestEnemy(const DCB*) { return nullptr; }
// No unit groups or counters exist: mission start and restart find nothing to reset or link, and every unit
// declines a behaviour.
void ai_ResetState() {}
void ai_ClearMissionCounters() {}
void ai_LinkGroupMembers() {}
void ai_ChainNearbyUnits() {}
void ai_SaveGroupCounts() {}
void ai_ResetHook() {}
int32_t ai_CreateMissionObject(DCB*) { return 1; }
