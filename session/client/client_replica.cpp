// Replicas of the server's moving objects: the update from object data, the sweep of absent ones, the per-tick step.
#include <cstring>

#include "flight/model/player.h"
#include "session/client.h"
#include "session/client/client_update.h"
#include "session/net/gamemode.h"
#include "session/net/msgtypes.h"
#include "shell/fix.h"
#include "shell/session_flags.h"
#include "sound/snd_emit.h"
#include "world/dcb.h"
#include "world/level.h"
#include "world/objq.h"

namespace {

// Network flags of a replica.
constexpr uint8_t kAimedAtPlayer = 0x01;
constexpr uint8_t kSmokeTrail = 0x04;
// Set by client_OnObjectData on a living replica of an aircraft kind. It earns the replica the
// countdown in client_EndReplicaPass.
constexpr uint8_t kListed = 0x08;
// The place is an offset from the record's base in finer steps, instead of an absolute place in
// coarse ones.
constexpr uint8_t kRelative = 0x10;
// The replica is put at the reported place at once instead of being steered there.
constexpr uint8_t kSnap = 0x20;
// Kind flags.
constexpr uint8_t kAircraftKinds = 0x03;
// An object of this kind that is aimed at the player counts towards nearest_threat.
constexpr uint8_t kGuided = 0x08;
// The countdown is lowered before it is tested: 100 packets in a row may miss a listed replica,
// and the 101st releases it.
constexpr int32_t kAbsencePackets = 100;
// Angles have 25 bits, so a full turn is 0x2000000 and masking makes a sum wrap round.
constexpr uint32_t kAngleMask = 0x1ffffff;

// What a replica carries beside its object record, by its place in the replica pool.
struct ReplicaExtra {
  uint8_t network_flags;
  int16_t absence;  // packets without news left to a listed replica
  uint8_t player_slot;
  uint32_t spin;
  _FIX_VECTOR steer;
  DCB* link;         // host mode: the server object it copies
  uint32_t emitter;  // its engine emitter, 0 none
};
constexpr int32_t kReplicas = 200;
// Runs parallel to the replica pool: entry i belongs to pool element i. An entry must be cleared
// when its element changes hands, or the next object would inherit its emitter and link.
ReplicaExtra g_extra[kReplicas];

// Derives the index from the address: with elements of 400 bytes, an object 1200 bytes into the
// pool has entry 3. Returns null for an address before the pool or between elements, and for an
// index past the table, so callers must test the result.
ReplicaExtra* extra_of(const _CLIENT_DCB* r) {
  const _DCB_POOL& pool = dcb_ClientWorld.replicas;
  if (!pool.elements || pool.element_size <= 0) return nullptr;
  ptrdiff_t at = reinterpret_cast<const uint8_t*>(r) - pool.elements;
  if (at < 0 || at % pool.element_size) return nullptr;
  ptrdiff_t index = at / pool.element_size;
  return index < kReplicas ? &g_extra[index] : nullptr;
}

// Unlinks an object from a list built through the active-list links.
void unlink(_CLIENT_DCB** list, _CLIENT_DCB* o) {
  // The first object has no predecessor, so the head itself moves on. An object with no links that
  // is not the head leaves the list as it was.
  if (o->active_prev)
    o->active_prev->active_next = o->active_next;
  else if (*list == o)
    *list = o->active_next;
  if (o->active_next) o->active_next->active_prev = o->active_prev;
  o->active_next = o->active_prev = nullptr;
}

// The shortest signed difference between two 25-bit angles, on their top bits.
int32_t angle_step(int32_t to, int32_t from) {
  // The shift by 7 drops the bits above the 25 and brings bit 24 to the sign place, and the shift
  // back spreads that sign. From 0x1fffff0 to 0x10 gives +0x20, not nearly a full turn backwards.
  uint32_t d = (static_cast<uint32_t>(to) - static_cast<uint32_t>(from)) << 7;
  return static_cast<int32_t>(d) >> 7;
}

// The factor is a fraction with 16 bits after the point: 1600 times 0x1000, a sixteenth, gives
// 100. The product needs 64 bits, since two large values overflow 32.
int32_t times_factor(int32_t value, int32_t factor) {
  return static_cast<int32_t>((static_cast<int64_t>(value) * factor) >> 16);
}

// Closes the gap so that the others keep their order: with A, B and C, removing A leaves B and C
// and a count of 2.
void remove_from_targets(DCB* r) {
  for (int32_t i = 0; i < Player.target_count && i < 4; ++i)
    if (Player.targets[i] == r) {
      for (int32_t j = i; j + 1 < Player.target_count && j + 1 < 4; ++j) Player.targets[j] = Player.targets[j + 1];
      --Player.target_count;
      break;
    }
}

// A replica that goes: out of the registered and target lists, views and cameras moved to the
// replacement, back to the pool. It is on no list.
void release(_CLIENT_DCB* r, DCB* replacement) {
  // The emitter goes first, because clearing the entry loses its handle.
  if (ReplicaExtra* x = extra_of(r)) {
    if (x->emitter) snd_RemoveEmitter(x->emitter);
    *x = {};
  }
  // Its membership is the link itself: the side byte may have changed since it was linked.
  objq_ListRemove(r);
  remove_from_targets(r);
  _CLIENT_DCB* player = Player.object ? dcb_Long(Player.object) : nullptr;
  if (player && player->target == r) player->target = nullptr;
  dcb_ReplaceReferences(r, replacement);
  // Last of all, since the pool may hand the object out again from here on and nothing may still
  // point to it.
  dcb_GiveBack(&dcb_ClientWorld.replicas, r);
}

// The value is the upper half of the angle and only its low nine bits survive the mask: 0x0100
// becomes 0x1000000, half a turn, and -1 becomes 0x1ff0000.
_BINANGLE angle_of(int16_t value) { return static_cast<_BINANGLE>((static_cast<uint32_t>(value) << 16) & kAngleMask); }

}  // namespace

DCB* client_ReplicaLink(const _CLIENT_DCB* replica) {
  const ReplicaExtra* x = replica ? extra_of(replica) : nullptr;
  return x ? x->link : nullptr;
}

// Searches the replica list only. A replica that the current pass has moved to the new list is not
// found until the pass is over.
_CLIENT_DCB* client_FindReplica(uint32_t server_id) {
  for (_CLIENT_DCB* r = dcb_ClientWorld.replica_head; r; r = r->active_next)
    if (r->serial == server_id) return r;
  return nullptr;
}

// Only forgets the handles and removes no emitter, for use when the emitter table itself is set up
// anew.
void client_ReplicaEmittersLost() {
  for (ReplicaExtra& x : g_extra) x.emitter = 0;
}

int32_t client_ReplicaCount() { return dcb_CountList(dcb_ClientWorld.replica_head); }

void client_BeginReplicaPass() {
  client_State.new_list = nullptr;
  client_State.replicas_kept = client_State.replicas_created = 0;
}

// The replica must be on the replica list, not on the new list of a running pass, because only the
// head of the former is corrected.
void client_RemoveReplica(_CLIENT_DCB* r, DCB* replacement) {
  if (!r) return;
  unlink(&dcb_ClientWorld.replica_head, r);
  release(r, replacement);
}

// Updates or creates a replica for each entry and moves it to the new list. Known replicas are
// steered towards the reported place by a step per tick that client_ReplicaStep then applies;
// fresh and snapped ones are placed directly.
void client_OnObjectData(const _MSG_RECORD* record) {
  if (!client_State.connected) return;
  client_State.object_data_seen = 1;
  int32_t rate = client_State.update_rate > 0 ? client_State.update_rate : 16;
  int32_t d = client_State.expected_update_tick - client_State.ticks_since_sync;
  client_State.update_lead = d;
  int32_t factor;
  // The lead d is the number of ticks in which the reported place is to be reached. With 32
  // expected and 20 gone, d is 12 and the factor 5461, about a twelfth. Outside 8 to 24 the count
  // starts again with the nominal rate, which also keeps a zero or negative d out of the division.
  if (d >= 8 && d <= 24) {
    factor = 0x10000 / d;
  } else {
    factor = 0x10000 / rate;
    client_State.ticks_since_sync = 0;
    client_State.expected_update_tick = rate;
  }
  _WIRE_READER r = record->body;
  uint32_t count = wire_ReadU16(&r);
  _FIX_VECTOR base;
  base.x = wire_ReadI32(&r), base.y = wire_ReadI32(&r), base.z = wire_ReadI32(&r);
  // The record's size bounds its entries.
  uint32_t room = wire_Left(&r) / MSG_OBJECT_ENTRY_SIZE;
  if (count > room) count = room;
  _CLIENT_DCB* player = Player.object ? dcb_Long(Player.object) : nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = wire_ReadU32(&r);
    int16_t p[3], a[3];
    for (int16_t& v : p) v = wire_ReadI16(&r);
    for (int16_t& v : a) v = wire_ReadI16(&r);
    int16_t speed = wire_ReadI16(&r);
    uint8_t slot_byte = wire_ReadU8(&r), model = wire_ReadU8(&r), effects = wire_ReadU8(&r), net = wire_ReadU8(&r);
    uint8_t kinds = wire_ReadU8(&r), sides = wire_ReadU8(&r), label = wire_ReadU8(&r), number = wire_ReadU8(&r);
    uint8_t alive = wire_ReadU8(&r);
    // This byte has no use here, but it must be read to bring the reader to the next entry.
    wire_ReadU8(&r);

    _CLIENT_DCB* o = client_FindReplica(id);
    bool fresh = false;
    if (o) {
      // Taken off the old list, so that whatever is left there at the end of the pass is what the
      // packet did not mention.
      unlink(&dcb_ClientWorld.replica_head, o);
      client_State.replicas_kept++;
    } else {
      o = static_cast<_CLIENT_DCB*>(dcb_TakeClientId(&dcb_ClientWorld.replicas));
      if (!o) continue;  // the pool is empty: a later record creates it
      o->serial = id;
      // Marks the object as not registered. The test before objq_ListAppend relies on this value
      // to link it only once.
      o->registered_prev = OBJQ_UNLINKED;
      if (ReplicaExtra* x = extra_of(o)) *x = {};
      fresh = true;
      client_State.replicas_created++;
    }
    dcb_ListPush(&client_State.new_list, o);
    // Takes the writes for a replica without an entry of its own, so the code below needs no null
    // tests. They are lost afterwards.
    ReplicaExtra scratch{};
    ReplicaExtra* x = extra_of(o);
    if (!x) x = &scratch;
    o->model_slot = model;
    o->model = Level.model_slots[model];
    _FIX_VECTOR at;
    // A step is 8192 units from the base or 65536 units absolute: 100 means 819,200 or 6,553,600.
    // The sums are unsigned so that they wrap instead of overflowing.
    if (net & kRelative) {
      at.x = static_cast<int32_t>(static_cast<uint32_t>(base.x) + (static_cast<uint32_t>(p[0]) << 13));
      at.y = static_cast<int32_t>(static_cast<uint32_t>(base.y) + (static_cast<uint32_t>(p[1]) << 13));
      at.z = static_cast<int32_t>(static_cast<uint32_t>(base.z) + (static_cast<uint32_t>(p[2]) << 13));
    } else {
      at.x = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 16);
      at.y = static_cast<int32_t>(static_cast<uint32_t>(p[1]) << 16);
      at.z = static_cast<int32_t>(static_cast<uint32_t>(p[2]) << 16);
    }
    _ATTITUDE angles;
    angles.yaw = angle_of(a[0]);
    angles.pitch = angle_of(a[1]);
    angles.roll = angle_of(a[2]);
    bool snap = fresh || (net & kSnap);
    if (snap) {
      o->position = at;
      o->attitude = angles;
      o->speed = static_cast<int32_t>(static_cast<uint32_t>(speed) << 8);
      dcb_SetVelocityFromSpeed(o);
      // Sixteen displacements behind: it reaches the reported place sixteen ticks later.
      o->position.x =
          static_cast<int32_t>(static_cast<uint32_t>(o->position.x) - 16u * static_cast<uint32_t>(o->displacement.x));
      o->position.y =
          static_cast<int32_t>(static_cast<uint32_t>(o->position.y) - 16u * static_cast<uint32_t>(o->displacement.y));
      o->position.z =
          static_cast<int32_t>(static_cast<uint32_t>(o->position.z) - 16u * static_cast<uint32_t>(o->displacement.z));
      o->rates = {};
      o->anim_frame = 0;
      o->pool_mark = 1;
      o->scale = 0x10000;
      o->draw = dcb_Draw;
      o->render_flags = 0;
      o->damage = client_QueueBulletHit;
      o->category = 1;  // detected: weapons may aim at it
      o->hit_points = 1;
    } else {
      x->steer = at;
      // The gap divided over the expected ticks. The reported speed is stored below but does not
      // drive this movement.
      o->displacement.x = times_factor(
          static_cast<int32_t>(static_cast<uint32_t>(at.x) - static_cast<uint32_t>(o->position.x)), factor);
      o->displacement.y = times_factor(
          static_cast<int32_t>(static_cast<uint32_t>(at.y) - static_cast<uint32_t>(o->position.y)), factor);
      o->displacement.z = times_factor(
          static_cast<int32_t>(static_cast<uint32_t>(at.z) - static_cast<uint32_t>(o->position.z)), factor);
      // angle_step takes the short way round: from yaw 0x1ff0000 to 0x10000 is +0x20000, which a
      // factor of 0x1000 turns into 0x2000 per tick.
      o->rates.yaw = times_factor(angle_step(angles.yaw, o->attitude.yaw), factor);
      o->rates.pitch = times_factor(angle_step(angles.pitch, o->attitude.pitch), factor);
      o->rates.roll = times_factor(angle_step(angles.roll, o->attitude.roll), factor);
      o->speed = static_cast<int32_t>(static_cast<uint32_t>(speed) << 8);
    }
    o->flags = effects;
    o->kind_flags = kinds;
    o->hit_points = alive ? 1 : 0;
    x->absence = kAbsencePackets;
    // Overwrites the flags of the last packet. A replica reported as no longer alive thus does not
    // get its kListed flag back from the code below.
    x->network_flags = net;
    if ((net & kAimedAtPlayer) && player) {
      o->target = player;
      if (kinds & kGuided) {
        uint32_t distance = objq_Distance(o, player);
        if (distance < client_State.nearest_threat) client_State.nearest_threat = distance;
      }
    } else {
      o->target = nullptr;
    }
    if (o->hit_points && (kinds & kAircraftKinds)) {
      if (o->registered_prev == OBJQ_UNLINKED) objq_ListAppend(o);
      x->network_flags |= kListed;
    }
    o->side_flags = sides;
    o->label_index = label;
    o->label_number = number;
    if (kinds & kAircraftKinds) o->draw = dcb_Draw;
    dcb_SetAnimationRoutine(o);
    x->player_slot = slot_byte;
    o->start_slot = slot_byte;
    if (snap) x->link = gamemode_FindServerObject(id);
    // Created once per replica, and only now, because the emitter starts with the position and
    // displacement set above.
    if (fresh) x->emitter = client_CreateEngineEmitter(o);
  }
}

void client_EndReplicaPass() {
  // What the packet did not mention: a listed replica waits out its countdown, the others go.
  _CLIENT_DCB* old = dcb_ClientWorld.replica_head;
  while (old) {
    // The successor is saved first, since the links are cleared and then reused by the push or the
    // release.
    _CLIENT_DCB* next = old->active_next;
    ReplicaExtra* x = extra_of(old);
    old->active_next = old->active_prev = nullptr;
    // Only listed replicas count down. One that waits keeps its last displacement and rates, so
    // client_ReplicaStep moves it on in the meantime.
    if (x && (x->network_flags & kListed) && --x->absence >= 0) {
      dcb_ListPush(&client_State.new_list, old);
    } else {
      release(old, nullptr);
    }
    old = next;
  }
  dcb_ClientWorld.replica_head = client_State.new_list;
  client_State.new_list = nullptr;
}

void client_ReplicaStep(_CLIENT_DCB* o) {
  ReplicaExtra scratch{};
  ReplicaExtra* x = extra_of(o);
  if (!x) x = &scratch;
  DCB* link = session_IsLocal ? x->link : nullptr;
  // In a local session the replica follows the server's object itself, one displacement ahead, so
  // the steps worked out from packets are not used.
  if (link) {
    const _CLIENT_DCB* s = dcb_Long(link);
    _FIX_VECTOR d = s ? s->displacement : _FIX_VECTOR{};
    o->position.x = fix_WrapAdd(link->position.x, d.x);
    o->position.y = fix_WrapAdd(link->position.y, d.y);
    o->position.z = fix_WrapAdd(link->position.z, d.z);
    o->attitude = link->attitude;
  } else {
    o->position.x = fix_WrapAdd(o->position.x, o->displacement.x);
    o->position.y = fix_WrapAdd(o->position.y, o->displacement.y);
    o->position.z = fix_WrapAdd(o->position.z, o->displacement.z);
    o->attitude.yaw = static_cast<_BINANGLE>(
        (static_cast<uint32_t>(o->attitude.yaw) + static_cast<uint32_t>(o->rates.yaw)) & kAngleMask);
    o->attitude.pitch = static_cast<_BINANGLE>(
        (static_cast<uint32_t>(o->attitude.pitch) + static_cast<uint32_t>(o->rates.pitch)) & kAngleMask);
    o->attitude.roll = static_cast<_BINANGLE>(
        (static_cast<uint32_t>(o->attitude.roll) + static_cast<uint32_t>(o->rates.roll)) & kAngleMask);
  }
  // The sound follows on every fourth frame only. A replica without an emitter passes 0, which is
  // ignored.
  if ((Client.frame & 3) == 0) client_MoveEngineEmitter(x->emitter, o);
  o->age += 1;
  o->anim_frame = static_cast<uint8_t>(o->age / 8);
  // Wraps after 512 ticks, as 512 times 0x10000 is a full turn.
  x->spin = (x->spin + 0x10000) & kAngleMask;
  o->waypoints.spin = x->spin;
}
