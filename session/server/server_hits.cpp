// Player aircraft on the server: hits, the kill and its credit, the self-destruction.
#include "session/server/server_hits.h"

#include "session/rules.h"
#include "session/server/server_local.h"
#include "shell/rnd.h"
#include "shell/session_flags.h"
#include "world/dcb_hooks.h"
#include "world/objq.h"

namespace {

// Applies damage to player aircraft and settles what a death brings with it. A hit is announced
// first, then subtracted from the hit points; at zero the aircraft is destroyed, and outside a
// mission another player who caused it gets the credit. The self-destruction takes the same way
// out without a credit. The hit itself is described by the global weap_HitRecord, which must be
// filled before the damage routine runs.
constexpr uint32_t kHitRange = 0x2F80000, kKillRange = 0x3E580000;
constexpr int32_t kTextKill = 514;

// In a mission the local client reports the death to the mission triggers.
void report_death() {
  if (session_IsMission) Server_ReportPlayerDeath();
}

void destroyed(DCB* aircraft, _PLAYER_SLOT* victim, uint32_t kill_value) {
  // Zero marks the aircraft as dead: further hits and a second self-destruction return at their
  // hit point test.
  aircraft->hit_points = 0;
  // The player concerned gets the kill value, while the later event tells everybody in range which
  // aircraft fell.
  Server_QueueEventC(EVT_PLAYERKILLED, kill_value, 1024, EVT_ONLY_SENDER, 0, victim, &aircraft->position.x);
  Server_UnregisterAircraft(aircraft);
  Server_QueueEventC(EVT_AIRKILL, aircraft->serial, 1024, EVT_TO_RANGE, kKillRange, victim, &aircraft->position.x);
  report_death();
}

}  // namespace

void Server_UnregisterAircraft(DCB* aircraft) {
  if (!session_IsMission || !aircraft) return;
  objq_ListUnlink(aircraft);
  objq_ClearTargetRefs(aircraft);
}

void Server_AircraftHit(DCB* aircraft) {
  _CLIENT_DCB* a = dcb_Long(aircraft);
  if (!a || a->hit_points <= 0 || a->protection) return;
  _PLAYER_SLOT* victim = Server_SlotOf(a);
  const DCB* attacker = weap_HitRecord.attacker;
  // Null for a hit by oneself or by something that is not a player; such a death brings no credit.
  _PLAYER_SLOT* killer =
      attacker && attacker != a && (attacker->side_flags & DCB_PLAYER) ? Server_SlotOf(attacker) : nullptr;
  // Outside a mission a team mate's hit has no effect. Team -1 means no team, so two such players
  // can hit each other.
  if (!session_IsMission && killer && victim && killer->team != -1 && killer->team == victim->team) return;
  Server_QueueEventC(EVT_HIT, weap_HitRecord.serial, 2, EVT_TO_RANGE, kHitRange, victim, &a->position.x);
  Server_QueueEventC(EVT_PLAYERHIT, static_cast<uint32_t>(weap_HitRecord.hit_value), 1024, EVT_ONLY_SENDER, 0, victim,
                     &a->position.x);
  // In 32 bits and clamped at 0, so that a large hit cannot wrap back to a live aircraft.
  int64_t loss = (static_cast<int64_t>(weap_HitRecord.damage) * weap_HitRecord.scale) >> 16;
  int64_t left = static_cast<int64_t>(a->hit_points) - loss;
  if (left > 0) {
    a->hit_points = static_cast<int16_t>(left > 32767 ? 32767 : left);
    return;
  }
  // The scale has 16 fraction bits: damage 80 at scale 0x8000 costs 40 points. With 40 or fewer
  // left the aircraft gets here.
  destroyed(a, victim, static_cast<uint32_t>(Server.kill_mode));
  if (killer && victim) Server_CreditKill(killer, victim);
}

void Server_CreditKill(_PLAYER_SLOT* killer, _PLAYER_SLOT* victim) {
  if (!killer || !victim || killer == victim || session_IsMission) return;
  if (killer->team != victim->team || killer->team == -1) {
    ++killer->score;
    if (rules_Current && rules_Current->score_changed) rules_Current->score_changed(killer);
  }
  // One of a run of texts starting at 514, picked at random and sent to everyone.
  Server_QueueGameText(kTextKill + rnd_Range(0, 7), killer->name_entry ? killer->name_entry->name : "",
                       victim->name_entry ? victim->name_entry->name : "", 0, 0, nullptr, -1);
  _SERVER_EVENT_ARGS scores{};
  scores.addressing = 0;
  scores.sender = nullptr;
  // Queued after the score has changed, because the record copies the scores at this moment.
  Server_QueueScoreList(&scores);
}

void Server_SelfDestruct(DCB* aircraft) {
  if (!aircraft || aircraft->hit_points <= 0) return;
  // The kill value is 0 here, where a hit passes Server.kill_mode.
  destroyed(aircraft, Server_SlotOf(aircraft), 0);
}
