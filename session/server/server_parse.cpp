// The server's handling of client packets: the record walk, the reliable-record check and the handler of each
// client record.
#include <algorithm>
#include <cstring>

#include "combat/ai.h"
#include "combat/trig.h"
#include "combat/weap_launch.h"
#include "flight/model/level_load.h"
#include "flight/model/player.h"
#include "session/net/msgtypes.h"
#include "session/ovl_censor.h"
#include "session/ovl_squad.h"
#include "session/rules.h"
#include "session/server/server_hits.h"
#include "session/server/server_local.h"
#include "shell/clock.h"
#include "shell/rnd.h"
#include "shell/session_flags.h"
#include "world/dcb_hooks.h"
#include "world/level.h"
#include "world/objq.h"

namespace {

// Game texts: a crash (498 + 0-7), a censored line, an aircraft change (679 the first, 680 the second).
constexpr int32_t kTextCrash = 498, kTextCensored = 553, kTextFirstType = 679, kTextSecondType = 680;
// Ranges in the units of object positions, for the events that only players near the place
// receive.
constexpr uint32_t kHitRange = 0x2F80000, kKillRange = 0x3E580000, kResetRange = 0x4A380000;
// Both are exclusive upper limits for numbers read from a packet: weapon types run from 0 to 38,
// wing commands from 0 to 9.
constexpr int32_t kWeaponTypes = 39, kWingCommands = 10;
// Added to the slot's cooldown for each chat line, refused ones included.
constexpr uint32_t kChatCooldown = 40;
constexpr int32_t kChatText = 128;

// 65536 / k for k = 1 to 47: the motion reciprocal of the usual packet intervals.
struct Reciprocals {
  uint32_t r[48];
  constexpr Reciprocals() : r{} {
    // Starts at 1 to avoid the division by zero; entry 0 stays 0. Entry 10, for instance, is 6553,
    // a tenth with 16 fraction bits.
    for (uint32_t k = 1; k < 48; ++k) r[k] = 65536 / k;
  }
};
constexpr Reciprocals kReciprocal;

// Subtracts modulo 2^32, so two coordinates on either side of the wrap still give their short
// distance: -2147483648 minus 2147483647 yields 1.
int32_t wrap_diff(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Moves the reader on by 12 bytes, so the order of the calls in a handler must follow the layout
// of its record.
_FIX_VECTOR read_vector(_WIRE_READER* r) {
  _FIX_VECTOR v;
  v.x = wire_ReadI32(r);
  v.y = wire_ReadI32(r);
  v.z = wire_ReadI32(r);
  return v;
}

// The reader of a record positioned at a body offset.
_WIRE_READER at(const _MSG_RECORD* record, uint32_t offset) {
  // Works on a copy of the reader. Server_CheckRecord and the handler after it can thus both read
  // the same record from an offset of their own.
  _WIRE_READER r = record->body;
  r.at = 0;
  wire_Skip(&r, offset);
  return r;
}

void give_velocity(_CLIENT_DCB* a) {
  // The launch takes the launcher's velocity from its frame displacement.
  a->direction = a->displacement;
}

// Takes over the target the client reports. Id 0 leaves the aircraft's target as it is, and an
// unknown id clears it.
void note_target(_PLAYER_SLOT* slot, _CLIENT_DCB* aircraft, uint32_t id) {
  if (id == 0) return;
  DCB* target = Server_FindObjectById(id);
  aircraft->target = target;
  // The client repeats its target in each packet, but the target's AI and the triggers hear of it
  // only when it differs from the one noticed last. Losing a target does not reset that memory, so
  // picking up the same one again stays silent.
  if (!target || target == slot->noticed_target) return;
  slot->noticed_target = target;
  ai_NotifyTargetLock(target, aircraft);
  ai_NoticeAttacker(target, aircraft, 0);
  _MISSION_EVENT event = {6, 0, 1, target->id, 0, 0};
  trig_PostEvent(&event);
}

// Steers the server's aircraft towards the reported state: it does not set the position or
// attitude but works out the motion per tick that closes the gap. It also sets the round by which
// Server_ParsePacket judges the other records of the packet.
void on_player_data(const _MSG_RECORD* record) {
  _PLAYER_SLOT* slot = Server_CurrentSlot;
  _CLIENT_DCB* a = dcb_Long(slot->aircraft);
  _WIRE_READER r = at(record, 4);
  _FIX_VECTOR reported = read_vector(&r);
  // Braced initialisers are evaluated left to right, so the three reads take the angles in their
  // order on the wire.
  int16_t angles[3] = {wire_ReadI16(&r), wire_ReadI16(&r), wire_ReadI16(&r)};
  wire_ReadU16(&r);  // the player id
  uint8_t effects = wire_ReadU8(&r);
  wire_Skip(&r, 2);
  uint8_t weapon_mode = wire_ReadU8(&r);
  uint8_t kind = wire_ReadU8(&r);
  wire_Skip(&r, 1);
  uint32_t frame = wire_ReadU32(&r);
  uint32_t target_id = wire_ReadU32(&r);
  int32_t size_factor = wire_ReadI32(&r);
  uint32_t round = wire_ReadU32(&r);
  int16_t camera[3] = {wire_ReadI16(&r), wire_ReadI16(&r), wire_ReadI16(&r)};

  slot->last_receive = app_TickCount.load();
  // Stored before the tests below, because the records that follow depend on it even when this one
  // turns out to be stale.
  Server.packet_round = round;
  // Comes before the round test, so a player enters even if the first packet names another round.
  if (slot->entering) Server_PlayerEnters(slot);
  // The signed difference drops repeated and older packets and survives the counter's wrap: after
  // 0xFFFFFFFE, frame 1 is 3 ahead and is accepted.
  if (round != Server.round || static_cast<int32_t>(frame - slot->last_sequence) <= 0 || !a) return;
  slot->last_sequence = frame;
  slot->got_packet = 1;

  // The number of ticks over which the gap is to be closed.
  int32_t n = static_cast<int32_t>(slot->expected_ticks - slot->ticks_since_ref);
  int64_t reciprocal;
  // From 8 to 24 ticks the measured interval is used. Outside that the timing has drifted too far,
  // and it starts again from the nominal packet interval.
  if (n > 7 && n < 25) {
    reciprocal = kReciprocal.r[n];
  } else {
    // The lower limit of 1 prevents a division by zero when no interval is set.
    reciprocal = 65536 / std::max(Server.packet_interval, 1);
    slot->ticks_since_ref = 0;
    slot->expected_ticks = static_cast<uint32_t>(Server.packet_interval);
  }
  slot->view_origin = {static_cast<int32_t>(static_cast<uint32_t>(camera[0]) << 16),
                       static_cast<int32_t>(static_cast<uint32_t>(camera[1]) << 16),
                       static_cast<int32_t>(static_cast<uint32_t>(camera[2]) << 16)};
  // Gap divided by ticks through the reciprocal: with 10 ticks a gap of 1000 gives 1000 * 6553 >>
  // 16 = 99 per tick. The reciprocal is 64 bits wide, so the product does not overflow.
  a->displacement.x = static_cast<int32_t>((wrap_diff(reported.x, a->position.x) * reciprocal) >> 16);
  a->displacement.y = static_cast<int32_t>((wrap_diff(reported.y, a->position.y) * reciprocal) >> 16);
  a->displacement.z = static_cast<int32_t>((wrap_diff(reported.z, a->position.z) * reciprocal) >> 16);
  // Needs the three displacement components set just before.
  dcb_SpeedFromDisplacement(a);
  _BINANGLE* current[3] = {&a->attitude.yaw, &a->attitude.pitch, &a->attitude.roll};
  _BINANGLE* rates[3] = {&a->rates.yaw, &a->rates.pitch, &a->rates.roll};
  for (int32_t i = 0; i < 3; ++i) {
    uint32_t word = static_cast<uint32_t>(static_cast<uint16_t>(angles[i]));
    // A full turn is 512 in the wire word and 512 << 16 in the attitude. Shifting both up to the
    // top of 32 bits drops whole turns, and the signed shift back yields the shorter way round:
    // from 511 to 1 gives +2 and not -510.
    int32_t d = static_cast<int32_t>((word << 23) - (static_cast<uint32_t>(*current[i]) << 7)) >> 7;
    *rates[i] = static_cast<int32_t>((static_cast<int64_t>(d) * reciprocal) >> 16);
  }
  a->kind_flags = kind;
  // The client controls the two lowest flag bits only; the others keep the server's values.
  a->flags = (a->flags & ~3u) | (effects & 3u);
  a->size_factor = size_factor;
  // Must run before the warning test below, which looks at the target set here.
  note_target(slot, a, target_id);
  // A player who is targeted while the weapon mode is on gets the warning bit; other targets have
  // none set here.
  if (weapon_mode && a->target && (a->target->side_flags & DCB_PLAYER))
    if (_CLIENT_DCB* t = dcb_Long(a->target)) t->warning |= 4;
}

// Damage routines such as Server_AircraftHit read this global, so it has to be filled right before
// each call of target->damage. The scale of 0x10000 is 1.0.
void hit_record(DCB* attacker) { weap_HitRecord = {attacker, 80, 0, 0x10000, 0, 0}; }

// Turns a client's shot into an event for the other players. The object taken from the pool is
// only a work space for the bullet's speed and position; it goes back before the handler ends, and
// hits arrive as records of their own.
void on_bullet_fired(const _MSG_RECORD* record) {
  // A repeat is dropped here, but its serial has been noted for confirmation already.
  if (Server_CheckRecord(record)) return;
  _WIRE_READER r = at(record, 12);
  _FIX_VECTOR position = read_vector(&r);
  _FIX_VECTOR direction = read_vector(&r);
  int16_t angles[3] = {wire_ReadI16(&r), wire_ReadI16(&r), wire_ReadI16(&r)};
  uint16_t frame = wire_ReadU16(&r);
  uint8_t first = wire_ReadU8(&r), second = wire_ReadU8(&r);
  // Checked before an object is taken, so this exit has nothing to give back.
  if (first >= kWeaponTypes) return;
  _DCB_POOL* pool = dcb_Pool(&dcb_ServerWorld, DCB_POOL_COMMON);
  DCB* object = dcb_TakeServerId(pool);
  _CLIENT_DCB* o = dcb_Long(object);
  if (!o) {
    // An object that has no long form cannot be used here and must return to the pool, or it would
    // be lost.
    if (object) dcb_GiveBack(pool, object);
    return;
  }
  o->position = position;
  o->direction = direction;
  o->attitude = {static_cast<int32_t>(static_cast<uint32_t>(angles[0]) << 16),
                 static_cast<int32_t>(static_cast<uint32_t>(angles[1]) << 16),
                 static_cast<int32_t>(static_cast<uint32_t>(angles[2]) << 16)};
  weap_SelectTypeByIndex(0);
  weap_InitBulletObject(o);
  o->second_step = nullptr;
  o->owner = Server_CurrentAircraft;
  // The frames between the shot and the sender's latest player data, compared in 16 bits because
  // the record carries only the low half of the frame number.
  int32_t frames = std::abs(static_cast<int32_t>(static_cast<uint16_t>(Server_CurrentSlot->last_sequence)) -
                            static_cast<int32_t>(frame));
  // Moves the bullet along to make up for those frames. With 3 frames and speed 100 the step is
  // 600, and a direction component of 0x8000, one half, adds 300. The speed comes from
  // weap_InitBulletObject, so that call must come first.
  int64_t step = static_cast<int64_t>(frames) * o->speed * 2;
  o->position.x =
      static_cast<int32_t>(static_cast<uint32_t>(o->position.x) + static_cast<uint32_t>((direction.x * step) >> 16));
  o->position.y =
      static_cast<int32_t>(static_cast<uint32_t>(o->position.y) + static_cast<uint32_t>((direction.y * step) >> 16));
  o->position.z =
      static_cast<int32_t>(static_cast<uint32_t>(o->position.z) + static_cast<uint32_t>((direction.z * step) >> 16));
  o->net_state = DCB_NET_NOT_SENT;
  o->net_flags = 0;
  // Has to precede dcb_GiveBack, since the event copies its values from the object.
  Server_QueueObjectState(o, Server_CurrentSlot, first, second);
  dcb_GiveBack(pool, o);
}

// The client names the object it hit. An id that is not found, or an object without a damage
// routine, leaves everything as it is.
void on_bullet_hit(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _WIRE_READER r = at(record, 8);
  DCB* target = Server_FindObjectById(wire_ReadU32(&r));
  hit_record(Server_CurrentAircraft);
  if (target && target->damage) target->damage(target);
}

void on_bullet_hit_static(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _WIRE_READER r = at(record, 12);
  _FIX_VECTOR position = read_vector(&r);
  hit_record(Server_CurrentAircraft);
  // Static objects are named by their position and not by an id.
  DCB* target = Server_FindStaticAt(&position);
  if (!target) return;
  DCB* own = Server_CurrentAircraft;
  // Outside a mission a player cannot damage a static object of the own side; a shared friendly or
  // enemy bit decides.
  if (!session_IsMission && own && (target->side_flags & own->side_flags & (DCB_FRIENDLY | DCB_ENEMY))) return;
  if (target->damage) target->damage(target);
}

// The launch words and the decoy request the server hands the weapon code, filled field by field
// as the records arrive; kept for the process's life (a bomb's launch keeps the last missile's
// separation words, a decoy the last missile's lock).
_LAUNCH_STATION station;
_DECOY_REQUEST decoy_request;

// A launched object reaches every client as a replica and may hit any registered object.
void launched(DCB* object) {
  if (_CLIENT_DCB* o = dcb_Long(object)) o->net_state = DCB_NET_REPLICA;
}

void on_launch_missile(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _CLIENT_DCB* a = dcb_Long(Server_CurrentAircraft);
  _WIRE_READER r = at(record, 8);
  uint32_t type = wire_ReadU32(&r);
  uint32_t target_id = wire_ReadU32(&r);
  _FIX_VECTOR offset = read_vector(&r);
  uint32_t separation_time = wire_ReadU32(&r);
  uint32_t separation_accel = wire_ReadU32(&r);
  _FIX_VECTOR target_position = read_vector(&r);
  uint32_t by_position = wire_ReadU32(&r);
  // A dead aircraft launches nothing, and the type is checked before it is used as an index.
  if (!a || a->hit_points <= 0 || type >= static_cast<uint32_t>(kWeaponTypes)) return;
  give_velocity(a);
  // Bit 0 chooses how the target is named: by its position for a static object, otherwise by its
  // id, where 0 stands for a launch without a target.
  DCB* target = (by_position & 1) ? Server_FindStaticAt(&target_position)
                                  : (target_id ? Server_FindObjectById(target_id) : nullptr);
  // Set for this launch only and cleared again after it; the next player data with a target id
  // restores it.
  a->target = target;
  // Outlives this record: a later decoy of any player is released with the lock left by the last
  // missile.
  decoy_request.lock = target ? 2 : 0;
  weap_SelectTypeByIndex(static_cast<int32_t>(type));
  station.offset = offset;
  station.separation_time = separation_time;
  station.separation_accel = separation_accel;
  launched(weap_LaunchMissile(a, &station));
  a->target = nullptr;
}

// The type is a byte behind the two vectors here, while the missile record begins with it.
void on_launch_bomb(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _CLIENT_DCB* a = dcb_Long(Server_CurrentAircraft);
  _WIRE_READER r = at(record, 8);
  _FIX_VECTOR aim = read_vector(&r);
  _FIX_VECTOR offset = read_vector(&r);
  uint8_t type = wire_ReadU8(&r);
  uint8_t valid = wire_ReadU8(&r);
  if (!a || a->hit_points <= 0 || type >= kWeaponTypes) return;
  give_velocity(a);
  weap_SelectTypeByIndex(type);
  // The offset is the only word of the station that a bomb sets.
  station.offset = offset;
  // A null aim tells the launch that the client had no valid aiming point.
  launched(weap_SpawnBomb(a, &station, valid ? &aim : nullptr));
  a->target = nullptr;
}

// Same course as the bomb, but without an aiming point, and the aircraft keeps its target.
void on_jettison(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _CLIENT_DCB* a = dcb_Long(Server_CurrentAircraft);
  _WIRE_READER r = at(record, 8);
  _FIX_VECTOR offset = read_vector(&r);
  uint32_t type = wire_ReadU32(&r);
  if (!a || a->hit_points <= 0 || type >= static_cast<uint32_t>(kWeaponTypes)) return;
  give_velocity(a);
  weap_SelectTypeByIndex(static_cast<int32_t>(type));
  station.offset = offset;
  launched(weap_SpawnDroppedStore(a, &station));
}

// The flag bits act independently: 1 restores the hit points, 8 moves the aircraft, 9 does both.
// The event is queued whatever the flags are.
void on_player_reset(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _CLIENT_DCB* a = dcb_Long(Server_CurrentAircraft);
  if (!a) return;
  _WIRE_READER r = at(record, 8);
  uint16_t flags = wire_ReadU16(&r);
  _FIX_VECTOR position = read_vector(&r);
  if (flags & 1) a->hit_points = 1024;
  if (flags & 8) {
    a->position = position;
    // The old motion must go with the old position, or the aircraft would leave the new place with
    // its former displacement and turn rates.
    a->displacement = {};
    a->rates = {};
    if (rules_Current && rules_Current->player_reset) rules_Current->player_reset(a);
  }
  // The event carries the reset aircraft's position for its range test; clients ignore it.
  Server_QueueEventC(EVT_PLAYERRESET, a->serial, 1024, EVT_TO_RANGE, kResetRange, Server_CurrentSlot, &a->position.x);
}

void on_player_crash(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _CLIENT_DCB* a = dcb_Long(Server_CurrentAircraft);
  if (!a) return;
  _WIRE_READER r = at(record, 8);
  // Set before the event is queued, so that the range is measured from the place of the crash.
  a->position = read_vector(&r);
  a->displacement = {};
  a->rates = {};
  _PLAYER_SLOT* slot = Server_CurrentSlot;
  // The sender is left out because the crash was reported by that very client.
  Server_QueueEventC(EVT_GROUNDKILL, a->serial, 4, EVT_TO_RANGE | EVT_NOT_SENDER, kKillRange, slot, &a->position.x);
  Server_QueueGameText(kTextCrash + rnd_Range(0, 7), slot->name_entry ? slot->name_entry->name : "", nullptr, 0, 0,
                       nullptr, -1);
  if (rules_Current && rules_Current->player_crashed) rules_Current->player_crashed(slot, a);
  // Comes last, so the rules still see the aircraft registered when their hook runs.
  Server_UnregisterAircraft(a);
}

// Tells the other players about a decoy and releases one in the server's own world as well.
void on_ecm_drop(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _WIRE_READER r = at(record, 8);
  int16_t words[3] = {wire_ReadI16(&r), wire_ReadI16(&r), wire_ReadI16(&r)};
  uint16_t value = wire_ReadU16(&r);
  // The record carries only the high halves of the coordinates, so the place is exact to 65536
  // units: word 3 becomes 0x30000 and word -1 becomes -65536.
  _FIX_VECTOR position = {static_cast<int32_t>(static_cast<uint32_t>(words[0]) << 16),
                          static_cast<int32_t>(static_cast<uint32_t>(words[1]) << 16),
                          static_cast<int32_t>(static_cast<uint32_t>(words[2]) << 16)};
  Server_QueueEventC(EVT_DECOY, value, 2, EVT_TO_RANGE | EVT_NOT_SENDER, kHitRange, Server_CurrentSlot, &position.x);
  decoy_request.position = position;
  decoy_request.pool = dcb_Pool(&dcb_ServerWorld, DCB_POOL_COMMON);
  decoy_request.remote = 1;
  // Value 0 is a flare, any other value chaff.
  DCB* decoy = value == 0 ? weap_ReleaseFlare(&decoy_request) : weap_ReleaseChaff(&decoy_request);
  if (_CLIENT_DCB* d = dcb_Long(decoy)) {
    // Kept out of the object data, as the event above has already announced the decoy.
    d->net_state = DCB_NET_NOT_SENT;
    d->net_flags = 0;
  }
}

// Hands the pair of kind and value to the mission triggers, after the hooks have seen the kind
// together with the aircraft.
void on_player_trig(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _WIRE_READER r = at(record, 8);
  uint16_t kind = wire_ReadU16(&r);
  uint16_t value = wire_ReadU16(&r);
  _MISSION_EVENT event = {6, 0, kind, value, 0, 0};
  Server_PlayerEventHooks(kind, Server_CurrentAircraft);
  trig_PostEvent(&event);
}

void on_wing_command(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _WIRE_READER r = at(record, 8);
  uint16_t code = wire_ReadU16(&r);
  // Codes from 10 up are dropped without a reply, though the record itself is still confirmed.
  if (code >= kWingCommands) return;
  player_CommandWingman(code);
}

void on_player_type(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _PLAYER_SLOT* slot = Server_CurrentSlot;
  _WIRE_READER r = at(record, 8);
  uint16_t type = wire_ReadU16(&r);
  slot->player_type = type;
  if (slot->name_entry) slot->name_entry->player_type = type;
  // There are two descriptions, so each type other than 0 maps to the second and the index stays
  // within the array.
  slot->description = slot->descriptions[type == 0 ? 0 : 1];
  _SERVER_EVENT_ARGS info{};
  info.value = slot->number;
  info.sender = slot;
  // Queued after the name entry has its new type, because the record is filled at the time of the
  // call.
  Server_QueuePlayerInfo(&info);
  Server_QueueGameText(type == 0 ? kTextFirstType : kTextSecondType, slot->name_entry ? slot->name_entry->name : "",
                       nullptr, EVT_ONLY_TEAM, 1, slot, slot->team);
}

// A collision costs the player the aircraft and one point. Nobody else gains a point from it here.
void on_midair(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _WIRE_READER r = at(record, 8);
  _FIX_VECTOR position = read_vector(&r);
  _PLAYER_SLOT* slot = Server_CurrentSlot;
  Server_QueueEventC(EVT_AIRKILL, 0, 1024, EVT_TO_RANGE | EVT_NOT_SENDER, kKillRange, slot, &position.x);
  DCB* a = Server_CurrentAircraft;
  if (!a) return;
  Server_UnregisterAircraft(a);
  // An aircraft that is already dead costs no second point. The score may drop below zero.
  if (a->hit_points > 0) {
    a->hit_points = 0;
    --slot->score;
    if (rules_Current && rules_Current->score_changed) rules_Current->score_changed(slot);
    _SERVER_EVENT_ARGS scores{};
    scores.addressing = 0;
    scores.sender = nullptr;
    Server_QueueScoreList(&scores);
  }
}

void on_spawn_enemy(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  // This client never sends it: only the local slot may place one.
  if (Server_CurrentSlot->remote) return;
  _WIRE_READER r = at(record, 8);
  float frame[12];
  for (float& f : frame) {
    uint32_t bits = wire_ReadU32(&r);
    // Copies the bit pattern, since a float may not be read through a pointer to an integer.
    std::memcpy(&f, &bits, sizeof f);
  }
  // A NaN is unequal to itself and fails the first test; the limits also catch infinities.
  // Converting such values to an integer would be undefined, while 1e9 times the factor, about
  // 1.3e13, still fits 64 bits.
  for (float f : frame)
    if (!(f == f) || f > 1e9f || f < -1e9f) return;
  _DCB_POOL* pool = dcb_Pool(&dcb_ServerWorld, DCB_POOL_UNITS);
  _CLIENT_DCB* o = dcb_Long(dcb_TakeServerId(pool));
  if (!o) return;
  // One foot is 0.3048 metres, so this turns metres into units of 1/4096 foot; 1.0 becomes 13438.
  // Only the first three of the twelve floats are used for the object.
  const float kUnits = 4096.0f / 0.3048f;
  o->position = {static_cast<int32_t>(static_cast<int64_t>(frame[0] * kUnits)),
                 static_cast<int32_t>(static_cast<int64_t>(frame[1] * kUnits)),
                 static_cast<int32_t>(static_cast<int64_t>(frame[2] * kUnits))};
  o->direction = {};
  o->speed = 0;
  o->second_step = nullptr;
  // Without a damage routine the object ignores reported hits, as on_bullet_hit tests for null.
  o->damage = nullptr;
  o->animate = nullptr;
  o->target = nullptr;
  o->age = 0;
  o->lifetime = 2400;
  o->think = ai_DriftAndExpire;
  o->draw = dcb_Draw;
  o->model = Level.effect_models[LEVEL_FX_PAPER].model;
  o->model_slot = static_cast<uint16_t>(Level.effect_models[LEVEL_FX_PAPER].slot);
  o->kind_flags = 1;
  o->side_flags = DCB_ENEMY;
  o->flags = 1;
  o->net_state = DCB_NET_REPLICA;
  o->net_flags = 0;
  // Comes last, when the fields are complete, because it hands the object over to the world.
  dcb_QueueActivate(o);
}

void on_self_destruct(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  Server_SelfDestruct(Server_CurrentAircraft);
}

// Frees the events the client has received, so they are not sent again. The record has no serial
// of its own and is not confirmed in turn. Its size is at least the base, which well_formed has
// checked, so the subtraction below cannot wrap; a base plus 12 bytes holds three serials at most.
void on_msg_confirm(const _MSG_RECORD* record) {
  _WIRE_READER r = at(record, 4);
  uint32_t n = wire_ReadU32(&r);
  // The count is bounded by the record's size.
  n = std::min<uint32_t>(n, (record->size - MSG_MSGCONFIRM_BASE) / 4);
  for (uint32_t i = 0; i < n; ++i) Server_ConfirmEvent(Server_CurrentSlot, wire_ReadU32(&r));
}

void on_chat(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _PLAYER_SLOT* slot = Server_CurrentSlot;
  // Read before the addition, which makes it nonzero in any case.
  bool cooling = slot->chat_cooldown != 0;
  // A refused line adds to the waiting time too, so a client that keeps sending stays silent for
  // longer.
  slot->chat_cooldown += kChatCooldown;
  if (cooling) return;
  _WIRE_READER r = at(record, 8);
  uint16_t recipient = wire_ReadU16(&r);
  wire_ReadU16(&r);
  char text[kChatText];
  wire_ReadBytes(&r, text, kChatText - 1);
  text[kChatText - 1] = 0;  // a line without its terminator ends within its field
  // Only the sender learns that the line was held back.
  if (ovl_CensorCheck(text)) {
    Server_QueueGameText(kTextCensored, nullptr, nullptr, EVT_ONLY_SENDER, 1, slot, -1);
    return;
  }
  // Recipient 1 is the own team, anything else is everyone. The sender receives the line as well
  // in the second case, since the addressing is 0.
  if (recipient == 1)
    Server_QueueTextC(text, EVT_ONLY_TEAM, 1, slot, slot->team);
  else
    Server_QueueTextC(text, 0, 1, slot, -1);
}

// Ends the start-up of a player. A confirmation with another id belongs to an earlier start and is
// ignored, apart from its serial.
void on_startup_confirm(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _PLAYER_SLOT* slot = Server_CurrentSlot;
  _WIRE_READER r = at(record, 8);
  if (wire_ReadU32(&r) != slot->startup_id) return;
  slot->startup_due = 0;
  slot->entered = 1;
  _SERVER_EVENT_ARGS scores{};
  scores.addressing = EVT_ONLY_SENDER;
  scores.sender = slot;
  // The scores go to this player alone.
  Server_QueueScoreList(&scores);
}

void on_squad_request(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  // Only a deathmatch keeps a squadron table; the password is used in its wire form and never logged.
  if (!Server_SquadronTable) return;
  _WIRE_READER r = at(record, 8);
  char name[22], password[12];
  wire_ReadBytes(&r, name, sizeof name);
  wire_ReadBytes(&r, password, sizeof password);
  // The client may fill both fields to the last byte, so the terminators are set here before the
  // strings are used.
  name[sizeof name - 1] = 0;
  password[sizeof password - 1] = 0;
  // Precedes the player info, so that the record is written with the outcome of the assignment.
  ovl_SquadronAssign(Server_CurrentSlot, name, password);
  _SERVER_EVENT_ARGS info{};
  info.value = Server_CurrentSlot->number;
  info.sender = Server_CurrentSlot;
  Server_QueuePlayerInfo(&info);
}

// Kind 2 acknowledges a squadron and asks for the next one; kind 3 asks for the scores, which are
// sent only if it names the current round. The repeat check matters here, because a record handled
// twice would move the cursor past a squadron.
void on_response(const _MSG_RECORD* record) {
  if (Server_CheckRecord(record)) return;
  _PLAYER_SLOT* slot = Server_CurrentSlot;
  _WIRE_READER r = at(record, 8);
  uint16_t kind = wire_ReadU16(&r);
  uint32_t value = wire_ReadU32(&r);
  if (kind == 2) {
    ++slot->squadron_cursor;
    Server_AnnounceNextSquadron(slot);
  } else if (kind == 3 && value == Server.round) {
    _SERVER_EVENT_ARGS scores{};
    scores.addressing = EVT_ONLY_SENDER;
    scores.sender = slot;
    Server_QueueScoreList(&scores);
  }
}

// Carries a stamp where other records have their serial, so it must not go through
// Server_CheckRecord.
void on_static_confirm(const _MSG_RECORD* record) {
  _WIRE_READER r = at(record, 4);
  Server_OnStaticConfirm(Server_CurrentSlot, wire_ReadU16(&r));
}

using HANDLER = void (*)(const _MSG_RECORD* record);
// Pairs a record type with its handler. A new client record needs a row in one of the two tables,
// and the choice decides whether it counts after a round change.
struct Dispatch {
  uint16_t type;
  HANDLER handler;
};
// The records that count in the current round only.
constexpr Dispatch kRoundRecords[] = {
    {MSG_STATICCONFIRM, on_static_confirm}, {MSG_BULLETFIRED, on_bullet_fired},
    {MSG_BULLETHIT, on_bullet_hit},         {MSG_BULLETHIT_ST, on_bullet_hit_static},
    {MSG_LAUNCHMISSILE, on_launch_missile}, {MSG_LAUNCHBOMB, on_launch_bomb},
    {MSG_JETTISONWEAPON, on_jettison},      {MSG_PLAYERRESET, on_player_reset},
    {MSG_PLAYERCRASH, on_player_crash},     {MSG_ECMDROP, on_ecm_drop},
    {MSG_PLAYERTRIG, on_player_trig},       {MSG_WINGCOMMAND, on_wing_command},
    {MSG_PLAYERTYPE, on_player_type},       {MSG_MIDAIR, on_midair},
    {MSG_SPAWNENEMY, on_spawn_enemy},       {MSG_SELFDESTRUCT, on_self_destruct},
};
// The records that count in any round.
constexpr Dispatch kAnyRecords[] = {
    {MSG_MSGCONFIRM, on_msg_confirm},     {MSG_CHAT, on_chat},         {MSG_STARTUPCONFIRM, on_startup_confirm},
    {MSG_SQUADREQUEST, on_squad_request}, {MSG_RESPONSE, on_response},
};

// Searches the table from the front and runs the first match. False means that the table does not
// know the type, and Server_ParsePacket then tries the other one.
template <size_t N>
bool dispatch(const Dispatch (&table)[N], const _MSG_RECORD* record) {
  for (const Dispatch& d : table)
    if (d.type == record->type) {
      d.handler(record);
      return true;
    }
  return false;
}

uint16_t player_number(const _MSG_RECORD* record) {
  // The position starts at 4 and takes 12 bytes, the three angles 6 more, which puts the number at
  // 22.
  _WIRE_READER r = at(record, 22);
  return wire_ReadU16(&r);
}

// The whole packet is well formed: records within it up to its end mark, each at least its type's layout, and
// player data of the sender's own number first.
bool well_formed(const uint8_t* packet, uint32_t length, const _PLAYER_SLOT* slot) {
  // Has a walk of its own that runs to the end before any handler starts, so a packet damaged at
  // its tail changes nothing at all.
  _MSG_WALK walk;
  wire_WalkInit(&walk, packet, length);
  _MSG_RECORD record;
  bool first = true;
  while (wire_NextRecord(&walk, &record)) {
    // The handlers count on this order: player data sets the packet's round and the sequence from
    // which a bullet's delay is computed.
    if (first && record.type != MSG_PLAYERDATA) return false;
    if (record.type == MSG_PLAYERDATA && player_number(&record) != slot->number) return false;
    first = false;
  }
  // A packet without any record leaves first set and is refused as well.
  return !first && !walk.bad;
}

}  // namespace

// While it is null, squadron requests and announcements return early.
int32_t* Server_SquadronTable = nullptr;

// Checks the packet, then walks it a second time and hands each record to its handler. The
// handlers find their player in Server_CurrentSlot and Server_CurrentAircraft, which are valid
// only during this call.
void Server_ParsePacket(const uint8_t* packet, uint32_t length, uint32_t sender) {
  _PLAYER_SLOT* slot = Server_SlotOfSender(sender);
  if (!slot || !packet || !well_formed(packet, length, slot)) return;
  Server_CurrentSlot = slot;
  Server_CurrentAircraft = slot->aircraft;
  // Starts the list of this packet's serials, which Server_CheckRecord fills.
  Server.tmp_count = 0;
  _MSG_WALK walk;
  wire_WalkInit(&walk, packet, length);
  _MSG_RECORD record;
  while (wire_NextRecord(&walk, &record)) {
    if (record.type == MSG_PLAYERDATA) {
      on_player_data(&record);
      continue;
    }
    // With a different round the first table is not consulted, and its types find no match in the
    // second, so those records pass without effect or confirmation.
    if (Server.packet_round == Server.round && dispatch(kRoundRecords, &record)) continue;
    dispatch(kAnyRecords, &record);
  }
  // The first packet that gets through starts the chain of squadron announcements; the client's
  // replies keep it going.
  if (!slot->first_packet_done) {
    slot->first_packet_done = 1;
    Server_AnnounceNextSquadron(slot);
  }
  uint32_t n = std::min<uint32_t>(Server.tmp_count, SLOT_SERIALS);
  // The serials become the reference for the next packet's repeats. This waits until the walk is
  // done, because the buffer still holds the previous packet's serials until then: after a packet
  // with 7 and 8, one with 8 and 9 has only 9 handled.
  if (slot->tag_buffer) std::memcpy(slot->tag_buffer, Server.tmp_buffer, n * 4);
  slot->tag_count = n;
  Server_CurrentSlot = nullptr;
  Server_CurrentAircraft = nullptr;
}

// Must be called once per record, before the handler acts. A repeat is listed for confirmation
// again, since a client that repeats a record may have missed the first confirmation.
bool Server_CheckRecord(const _MSG_RECORD* record) {
  _WIRE_READER r = at(record, 4);
  uint32_t serial = wire_ReadU32(&r);
  _PLAYER_SLOT* slot = Server_CurrentSlot;
  // When either list is full the serial is left out of it, and the record is still handled.
  if (Server.tmp_buffer && Server.tmp_count < NET_PACKET_MAX / 4) Server.tmp_buffer[Server.tmp_count++] = serial;
  if (slot->confirm_buffer && slot->confirm_count < static_cast<uint32_t>(SLOT_SERIALS))
    slot->confirm_buffer[slot->confirm_count++] = serial;
  // Without the buffer there is nothing to compare with, and each record counts as new.
  if (!slot->tag_buffer) return false;
  for (uint32_t i = 0; i < slot->tag_count; ++i)
    if (slot->tag_buffer[i] == serial) return true;
  return false;
}

// Called from on_player_data while the slot is marked as entering; clearing that mark makes it
// happen once. The timing starts at the nominal interval, so the first motion is computed over a
// sensible number of ticks.
void Server_PlayerEnters(_PLAYER_SLOT* slot) {
  slot->ticks_since_ref = 0;
  slot->expected_ticks = static_cast<uint32_t>(Server.packet_interval);
  slot->entering = 0;
  slot->entered = 1;
  // Runs before the player info and the scores are queued, so changes the rules make to them are
  // included.
  if (rules_Current && rules_Current->player_enters) rules_Current->player_enters(slot);
  _SERVER_EVENT_ARGS info{};
  info.value = slot->number;
  info.sender = slot;
  Server_QueuePlayerInfo(&info);
  _SERVER_EVENT_ARGS scores{};
  scores.addressing = 0;
  scores.sender = nullptr;
  Server_QueueScoreList(&scores);
  // Only an aircraft model found among the dynamic ones is announced; the event goes to all
  // players.
  if (_DYMOD* model = level_FindDynamicBySlot(&level_ServerDynamicModels, static_cast<int32_t>(slot->model_id)))
    Server_QueueDynamicModel(model, 0);
}

// Sends one squadron at a time and leaves the cursor on it until the client's reply moves it on.
// With names at 0 and 3 the first call announces 0; the reply sets the cursor to 1, and the next
// call passes over 1 and 2 and announces 3.
void Server_AnnounceNextSquadron(_PLAYER_SLOT* slot) {
  if (!slot->remote || !Server_SquadronTable) return;
  // A negative player limit counts as 0, since as an unsigned number it would let the loop run
  // almost without end.
  while (slot->squadron_cursor < static_cast<uint32_t>(std::max(Server.player_limit, 0))) {
    const char* name = ovl_SquadronName(static_cast<int32_t>(slot->squadron_cursor));
    if (!name || !name[0]) {
      ++slot->squadron_cursor;
      continue;
    }
    _SERVER_EVENT_ARGS squadron{};
    squadron.addressing = EVT_ONLY_SENDER;
    squadron.value = slot->squadron_cursor;
    squadron.text = name;
    squadron.sender = slot;
    squadron.extra_word = 1;
    Server_QueueSquadronInfo(&squadron);
    return;
  }
}
