// The server's records of a normal packet: player info, statics, confirmations and objects, with the choice of
// the objects and statics each player receives.
#include <algorithm>
#include <cstring>

#include "combat/ai.h"
#include "session/net/msgtypes.h"
#include "session/rules.h"
#include "session/server/server_local.h"
#include "shell/mem.h"
#include "shell/session_flags.h"
#include "world/level.h"
#include "world/objq.h"
#include "world/terrain_blocks.h"

namespace {

constexpr uint32_t kFarRange = 0x3B600000;      // the far queue's reach from the player's aircraft
constexpr uint32_t kNearRange = 0x8E80000;      // the near objects' reach from the camera
// A difference of 0x5F00000 shifted right by 13 gives 12160, which fits the signed 16-bit
// coordinate field of an entry.
constexpr uint32_t kRelativeRange = 0x5F00000;  // origin-relative coding within this distance
constexpr int32_t kNearEntries = 18;            // the target and the near objects
constexpr int32_t kStaticsPerPacket = 4;
// Size of the scratch array, and the bound at which both scans of the active list stop.
constexpr int32_t kActiveMax = 16 + 500 + 700;  // the server's player, unit and common pools

// The distance is measured from the player's aircraft while the far queue is built and from the
// camera in the near pass, so the two uses cannot share one filled array.
struct Candidate {
  _CLIENT_DCB* object;
  uint32_t distance;
};
// Scratch of the object selection, filled and sorted per packet (never allocated per tick).
Candidate g_candidates[kActiveMax];

bool by_distance(const Candidate& a, const Candidate& b) { return a.distance < b.distance; }

bool not_sent(const _CLIENT_DCB* o) { return (o->net_state & DCB_NET_NOT_SENT) != 0; }

// Advances a value by its rate times two to the packet shift: with a shift of 1, a value of 100
// and a rate of 5 give 110. The sum is done unsigned so that coordinates and angles wrap round
// instead of overflowing.
int32_t shifted(int32_t value, int32_t rate) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) +
                              (static_cast<uint32_t>(rate) << (Server.packet_shift & 31)));
}

// One object entry; false when the object is skipped (not sent, or already in this record).
bool write_entry(_WIRE_WRITER* w, _CLIENT_DCB* o, uint32_t distance, uint8_t far_flag, _PLAYER_SLOT* slot) {
  if (not_sent(o) || o->net_stamp == Server.object_stamp) return false;
  // This test comes before the stamp is set, so an object that found no room is not marked as
  // written.
  if (wire_Room(w) < MSG_OBJECT_ENTRY_SIZE) return false;
  o->net_stamp = Server.object_stamp;
  _FIX_VECTOR p = {shifted(o->position.x, o->displacement.x), shifted(o->position.y, o->displacement.y),
                   shifted(o->position.z, o->displacement.z)};
  // The distance is the one the caller measured, and it alone picks the coding; flag 0x10 further
  // down tells the client which one was used.
  bool relative = distance <= kRelativeRange;
  const _FIX_VECTOR& origin = slot->view_origin;
  wire_PutU32(w, o->serial);
  if (relative) {
    // The unsigned subtraction wraps, so a short way across the edge of the coordinate range stays
    // short. One step is 8192 units: a difference of 0x10000 is written as 8.
    wire_PutI16(w, static_cast<int16_t>(
                       static_cast<int32_t>(static_cast<uint32_t>(p.x) - static_cast<uint32_t>(origin.x)) >> 13));
    wire_PutI16(w, static_cast<int16_t>(
                       static_cast<int32_t>(static_cast<uint32_t>(p.y) - static_cast<uint32_t>(origin.y)) >> 13));
    wire_PutI16(w, static_cast<int16_t>(
                       static_cast<int32_t>(static_cast<uint32_t>(p.z) - static_cast<uint32_t>(origin.z)) >> 13));
  } else {
    // Absolute coding keeps the upper 16 bits, a coarser step of 65536 units that covers the whole
    // coordinate range.
    wire_PutI16(w, static_cast<int16_t>(p.x >> 16));
    wire_PutI16(w, static_cast<int16_t>(p.y >> 16));
    wire_PutI16(w, static_cast<int16_t>(p.z >> 16));
  }
  wire_PutI16(w, static_cast<int16_t>(shifted(o->attitude.yaw, o->rates.yaw) >> 16));
  wire_PutI16(w, static_cast<int16_t>(shifted(o->attitude.pitch, o->rates.pitch) >> 16));
  wire_PutI16(w, static_cast<int16_t>(shifted(o->attitude.roll, o->rates.roll) >> 16));
  wire_PutI16(w, (o->kind_flags & 2) ? 0 : static_cast<int16_t>(o->speed >> 8));
  wire_PutU8(w, o->start_slot);
  wire_PutU8(w, static_cast<uint8_t>(o->model_slot));
  wire_PutU8(w, static_cast<uint8_t>(o->flags & 3));
  // Bits are added to a copy, because they depend on the receiving player: 0x01 marks an object
  // whose target is that player's own aircraft.
  uint8_t net = o->net_flags;
  if (relative) net |= 0x10;
  if (slot->aircraft && o->target == slot->aircraft) net |= 0x01;
  net |= far_flag;
  wire_PutU8(w, net);
  // The rule hook addresses bytes by their offset in the wire entry, so it gets a scratch entry of
  // full size. Only bytes 22 and 23 are read back; whatever else it writes there is dropped.
  uint8_t entry[MSG_OBJECT_ENTRY_SIZE] = {};
  entry[22] = o->kind_flags;
  entry[23] = o->side_flags;
  if (!session_IsMission && rules_Current && rules_Current->object_flags)
    rules_Current->object_flags(o, entry, slot->aircraft);
  wire_PutU8(w, entry[22]);
  wire_PutU8(w, entry[23]);
  wire_PutU8(w, o->label_index);
  wire_PutU8(w, o->label_number);
  uint16_t hp = static_cast<uint16_t>(o->hit_points);
  // Folds the high byte into the low one, so that nonzero hit points never arrive as zero: 256
  // becomes 1, 100 stays 100.
  wire_PutU8(w, static_cast<uint8_t>((hp & 0xFF) | (hp >> 8)));
  wire_PutU8(w, 0);
  return true;
}

// Lists the objects with a 0x81 kind bit by distance, nearest first, for Server_WriteObjectData to
// hand out over many packets. Without an aircraft every distance is 0 and no range limit applies.
void build_object_queue(_PLAYER_SLOT* slot) {
  int32_t n = 0;
  DCB* own = slot->aircraft;
  for (_CLIENT_DCB* o = dcb_ServerWorld.active_head; o && n < kActiveMax; o = o->active_next) {
    if (o == own || not_sent(o) || !(o->kind_flags & 0x81)) continue;
    uint32_t d = own ? objq_Distance(o, own) : 0;
    if (own && d > kFarRange) continue;
    g_candidates[n++] = {o, d};
  }
  std::sort(g_candidates, g_candidates + n, by_distance);
  // One place stays free for the end mark.
  n = std::min(n, SLOT_QUEUE_ENTRIES - 1);
  for (int32_t i = 0; i < n; ++i) slot->object_queue[i] = g_candidates[i].object;
  slot->object_queue[n] = OBJECT_QUEUE_END;
  // An empty result leaves the count at 0, which makes the next packet build the queue again.
  slot->far_count = static_cast<uint32_t>(n);
  slot->queue_cursor = 0;
}

}  // namespace

void Server_WritePlayerInfo(_WIRE_WRITER* w, _PLAYER_SLOT* slot) {
  _CLIENT_DCB* a = dcb_Long(slot->aircraft);
  wire_PutU16(w, MSG_PLAYERINFO);
  wire_PutU16(w, MSG_PLAYERINFO_SIZE);
  wire_PutU32(w, Server.frame);
  wire_PutU8(w, a ? a->warning : 0);
  wire_PutU8(w, a && ai_AirborneCount((a->side_flags & DCB_FRIENDLY) != 0) ? 1 : 0);
  wire_PutI16(w, static_cast<int16_t>(slot->score));
  wire_PutU32(w, Server.round);
  // The warning is cleared once written, so each one goes out in a single packet.
  if (a) a->warning = 0;
}

// Writes the batch at the head of the list without removing it. The same batch is repeated in
// later packets until Server_OnStaticConfirm sees its stamp.
void Server_WriteStaticData(_WIRE_WRITER* w, _PLAYER_SLOT* slot) {
  if (!slot->statics_left || !slot->static_list) return;
  uint32_t n = std::min<uint32_t>(slot->statics_left, kStaticsPerPacket);
  if (wire_Room(w) < MSG_STATICDATA_BASE + MSG_STATIC_ENTRY_SIZE * n) return;
  // Remembered so that the confirmation removes as many entries as were sent.
  slot->static_batch = n;
  wire_PutU16(w, MSG_STATICDATA);
  wire_PutU16(w, static_cast<uint16_t>(MSG_STATICDATA_BASE + MSG_STATIC_ENTRY_SIZE * n));
  wire_PutU16(w, static_cast<uint16_t>(slot->static_stamp));
  wire_PutU16(w, static_cast<uint16_t>(n));
  for (uint32_t i = 0; i < n; ++i) {
    DCB* o = slot->static_list[i].object;
    wire_PutI32(w, o->position.x);
    wire_PutI32(w, o->position.y);
    wire_PutI32(w, o->position.z);
    wire_PutI16(w, static_cast<int16_t>(o->attitude.yaw >> 16));
    wire_PutI16(w, static_cast<int16_t>(o->attitude.pitch >> 16));
    wire_PutI16(w, static_cast<int16_t>(o->attitude.roll >> 16));
    wire_PutU16(w, o->model_slot);
    wire_PutU8(w, o->render_flags);
    uint8_t entry[MSG_STATIC_ENTRY_SIZE] = {};
    // Offset 21 is the place of the side flags in the wire entry, after 12 bytes of position, 6 of
    // angles, 2 of model and 1 of render flags.
    entry[21] = o->side_flags;
    if (rules_Current && rules_Current->static_flags) rules_Current->static_flags(o, entry, slot->aircraft);
    wire_PutU8(w, entry[21]);
    wire_PutU8(w, o->list_bits);
    wire_PutU8(w, o->category);
    wire_PutU8(w, o->label_index);
    wire_PutU8(w, o->label_number);
  }
}

void Server_WriteMsgConfirm(_WIRE_WRITER* w, _PLAYER_SLOT* slot) {
  uint32_t n = std::min<uint32_t>(slot->confirm_count, SLOT_SERIALS);
  if (n == 0 || !slot->confirm_buffer) return;
  // When the record does not fit, the count is left alone and the serials wait for a later packet.
  if (wire_Room(w) < MSG_MSGCONFIRM_BASE + 4 * n) return;
  wire_PutU16(w, MSG_MSGCONFIRM);
  wire_PutU16(w, static_cast<uint16_t>(MSG_MSGCONFIRM_BASE + 4 * n));
  wire_PutU32(w, n);
  for (uint32_t i = 0; i < n; ++i) wire_PutU32(w, slot->confirm_buffer[i]);
  slot->confirm_count = 0;
}

void Server_WriteObjectData(_WIRE_WRITER* w, _PLAYER_SLOT* slot) {
  // A new stamp makes the marks of the previous record stale; write_entry then uses it to write an
  // object once even if it is target, near and far together.
  Server.object_stamp = static_cast<uint16_t>(Server.object_stamp + 1);
  // Must run before the near pass, since both fill g_candidates.
  if (slot->far_count == 0 && slot->object_queue) build_object_queue(slot);
  const _FIX_VECTOR origin = slot->view_origin;
  _CLIENT_DCB* own = dcb_Long(slot->aircraft);

  int32_t near = 0;
  for (_CLIENT_DCB* o = dcb_ServerWorld.active_head; o && near < kActiveMax; o = o->active_next) {
    if (o == own || not_sent(o)) continue;
    uint32_t d = objq_DistancePoints(&o->position, &origin);
    if (d <= kNearRange) g_candidates[near++] = {o, d};
  }
  // Only the entries that can be written are put in order; the rest of the array stays unsorted.
  int32_t keep = std::min(near, kNearEntries);
  std::partial_sort(g_candidates, g_candidates + keep, g_candidates + near, by_distance);

  uint32_t start = w->at;
  wire_PutU16(w, MSG_OBJECTDATA);
  // Size and count are unknown as yet and are patched in at the end.
  wire_PutU16(w, 0);
  wire_PutU16(w, 0);
  wire_PutI32(w, origin.x);
  wire_PutI32(w, origin.y);
  wire_PutI32(w, origin.z);
  int32_t count = 0;
  // The target goes first, so it has the first claim on the room. It also uses one of the 18
  // entries, leaving 17 to the near objects.
  if (own && own->target)
    if (_CLIENT_DCB* target = dcb_Long(own->target))
      if (write_entry(w, target, objq_Distance(target, own), 0, slot)) ++count;
  for (int32_t i = 0; i < keep && count < kNearEntries; ++i)
    if (write_entry(w, g_candidates[i].object, g_candidates[i].distance, 0, slot)) ++count;

  // At most one far object is tried per packet. Those already written as target or near object are
  // passed over without using up that turn.
  if (slot->far_count && slot->object_queue) {
    int32_t& cursor = slot->queue_cursor;
    while (cursor < SLOT_QUEUE_ENTRIES - 1 && slot->object_queue[cursor] != OBJECT_QUEUE_END) {
      auto* o = static_cast<_CLIENT_DCB*>(slot->object_queue[cursor]);
      if (o->net_stamp == Server.object_stamp) {
        ++cursor;
        continue;
      }
      ++cursor;
      if (write_entry(w, o, own ? objq_Distance(o, own) : 0, 0x20, slot)) ++count;
      break;
    }
    // At the end of the queue the count drops to 0, and the next packet starts with a fresh queue.
    if (cursor >= SLOT_QUEUE_ENTRIES - 1 || slot->object_queue[cursor] == OBJECT_QUEUE_END) slot->far_count = 0;
  }
  wire_PatchU16(w, start + 2, static_cast<uint16_t>(w->at - start));
  wire_PatchU16(w, start + 4, static_cast<uint16_t>(count));
}

void Server_BuildStaticList(_PLAYER_SLOT* slot) {
  if (slot->static_list) mem_Free(slot->static_list);
  slot->static_list = nullptr;
  slot->statics_left = 0;
  int32_t n = std::clamp(Level.static_count, 0, LEVEL_STATICS_MAX);
  if (n == 0) return;
  auto* list = static_cast<_SLOT_STATIC*>(
      mem_Alloc(sizeof(_SLOT_STATIC) * static_cast<uint32_t>(n), 4, 0, "PLAYER STATIC LIST"));
  if (!list) return;
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    DCB* o = Level.static_list[i];
    if (!o) continue;
    list[count++] = {o, slot->aircraft ? objq_Distance(o, slot->aircraft) : 0};
  }
  // The stable sort keeps the level's order among equal distances, and so for the whole list when
  // the player has no aircraft.
  std::stable_sort(list, list + count,
                   [](const _SLOT_STATIC& a, const _SLOT_STATIC& b) { return a.distance < b.distance; });
  slot->static_list = list;
  slot->statics_left = static_cast<uint32_t>(count);
}

// A confirmation counts only with the current stamp, which then moves on, so a repeated one cannot
// remove a second batch. The last batch frees the list.
void Server_OnStaticConfirm(_PLAYER_SLOT* slot, uint16_t stamp) {
  if (stamp != static_cast<uint16_t>(slot->static_stamp) || !slot->statics_left || !slot->static_list) return;
  uint32_t batch = std::min(slot->static_batch, slot->statics_left);
  std::memmove(slot->static_list, slot->static_list + batch, sizeof(_SLOT_STATIC) * (slot->statics_left - batch));
  slot->statics_left -= batch;
  if (slot->statics_left == 0) {
    mem_Free(slot->static_list);
    slot->static_list = nullptr;
  }
  ++slot->static_stamp;
}

DCB* Server_FindStaticAt(const _FIX_VECTOR* position) {
  if (!position || !terrain_BlockObjects) return nullptr;
  // The upper 7 bits of each coordinate select one of 128 x 128 cells: x = 0x4000000 lies in
  // column 2, and x = -1, read as unsigned, in column 127.
  uint32_t column = static_cast<uint32_t>(position->x) >> 25, row = static_cast<uint32_t>(position->z) >> 25;
  for (DCB* o = terrain_BlockObjects[column + row * 128]; o; o = o->cell_link)
    if (o->position.x == position->x && o->position.z == position->z) return o;
  return nullptr;
}
