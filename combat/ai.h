// Stand-in: mission-unit AI; the AI module of a later wave replaces it.
// Mission-unit AI: the product values it compares units with, and the bookkeeping the object code calls.
#pragma once
#include <cstdint>

struct DCB;

// The unit kind number of the product's own aircraft (set with the product profile).
extern int32_t ai_ProductUnitKind;

// Counts a destroyed object in the mission statistics and its group's alive count.
void ai_CountUnitLoss(DCB* object);

// The player's wingman: linked when the player enters, its behaviour script started when idle.
void ai_LinkPlayerWingman(DCB* aircraft);
void ai_StartWingmanScript(DCB* aircraft);
// A player's lock on a target, and the attacker notice given to the target.
void ai_NotifyTargetLock(DCB* target, DCB* locker);
void ai_NoticeAttacker(DCB* target, DCB* attacker, int32_t urgent);
// The mission's count of friendly (or else enemy) aircraft in the air.
int32_t ai_AirborneCount(bool friendly);
// The think routine of a drifting object that is released when its lifetime runs out.
void ai_DriftAndExpire(DCB* object);
// The wingman of a player's aircraft (its group link), or null; a unit's AI state byte (2 following its
// way points, 4 following its leader).
DCB* ai_Wingman(const DCB* aircraft);
int32_t ai_UnitState(const DCB* unit);
// The nearest hostile object in range of the object, or null.
DCB* ai_NearestEnemy(const DCB* object);

// Mission start and round restart: the AI's state and mission counters cleared, the groups linked and their
// nearby units chained, the group counts saved and the AI hook reset.
void ai_ResetState();
void ai_ClearMissionCounters();
void ai_LinkGroupMembers();
void ai_ChainNearbyUnits();
void ai_SaveGroupCounts();
void ai_ResetHook();
// Gives a mission unit its unit part; non-zero when the unit declines a behaviour script.
int32_t ai_CreateMissionObject(DCB* object);
