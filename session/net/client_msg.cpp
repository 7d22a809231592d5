// The client's reliable records: the senders, the reliable list and the confirmations both ways.
#include <cstring>

#include "combat/stores/stores.h"
#include "combat/weap.h"
#include "combat/weapons/weap_types.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "session/client.h"
#include "shell/bytes.h"
#include "shell/mem.h"
#include "shell/settings.h"
#include "world/dcb.h"

_CLIENT Client;

namespace {

// Budgets set at queuing.
constexpr int16_t kBudgetLong = 1024;
constexpr int16_t kBudgetShort = 4;

// A node's record with its header and serial written; the writer stands after the serial.
struct Queued {
  _CLIENT_MSG* msg;
  _WIRE_WRITER body;
};

bool take_node(uint16_t type, uint16_t size, Queued* out) {
  if (!Client.msg_pool.nodes) return false;
  auto* msg = reinterpret_cast<_CLIENT_MSG*>(dllist_Take(&Client.msg_pool));
  if (!msg) return false;
  std::memset(msg->record, 0, sizeof(msg->record));
  out->msg = msg;
  wire_WriterInit(&out->body, msg->record, size);
  wire_PutU16(&out->body, type);
  wire_PutU16(&out->body, size);
  wire_PutU32(&out->body, msg->node.serial);
  return true;
}

// Sets the budget and links the node: at the head, or at the tail for the two hit records.
void queue(Queued* q, int16_t budget, bool tail = false) {
  q->msg->budget = budget;
  if (tail)
    dllist_Append(&Client.msg_list, &q->msg->node);
  else
    dllist_Push(&Client.msg_list, &q->msg->node);
}

void put_vector(_WIRE_WRITER* w, const _FIX_VECTOR& v) {
  wire_PutI32(w, v.x);
  wire_PutI32(w, v.y);
  wire_PutI32(w, v.z);
}

// A world value in units of 16 ft (arithmetic shift right 16), as the short fields carry it.
int16_t high16(int32_t value) { return static_cast<int16_t>(value >> 16); }

void put_high16(_WIRE_WRITER* w, const _FIX_VECTOR& v) {
  wire_PutI16(w, high16(v.x));
  wire_PutI16(w, high16(v.y));
  wire_PutI16(w, high16(v.z));
}

uint16_t frame16() { return static_cast<uint16_t>(Client.frame); }

uint16_t record_size(const _CLIENT_MSG* msg) { return bytes_U16(msg->record + 2); }

// The player's aircraft position, or zeros without an aircraft.
_FIX_VECTOR player_position() { return Player.object ? Player.object->position : _FIX_VECTOR{}; }

// A record carrying only a position.
void queue_position(uint16_t type, uint16_t size, const _FIX_VECTOR& position) {
  Queued q;
  if (!take_node(type, size, &q)) return;
  put_vector(&q.body, position);
  queue(&q, kBudgetLong);
}

int32_t launching_index() { return weap_Launching ? weap_Launching->index : weap_PlayerTypeIndex; }

// Releases one store of the type being launched; the release point it left, or zeros when nothing was released.
_FIX_VECTOR release_point(bool* released) {
  *released = stores_ReleaseOne(launching_index());
  return *released ? stores_ReleaseOffset : _FIX_VECTOR{};
}

// Copies a text into a fixed wire field: at most size - 1 characters and the terminator.
void put_text(_WIRE_WRITER* w, const char* text, uint32_t size) {
  uint32_t n = 0;
  if (text)
    while (n + 1 < size && text[n]) ++n;
  wire_PutBytes(w, text, n);
  wire_PutZeros(w, size - n);
}

}  // namespace

bool client_InitMessages() {
  client_ClearMessages();
  Client.static_stamp = 0xffff;
  Client.send_buffer = static_cast<uint8_t*>(mem_Alloc(NET_PACKET_MAX, 4, 0, "Client.send_buffer"));
  if (!Client.send_buffer) return false;
  std::memset(Client.send_buffer, 0, NET_PACKET_MAX);
  if (!dllist_CreatePool(sizeof(_CLIENT_MSG), CLIENT_MSG_NODES, &Client.msg_pool)) return false;
  Client.confirm_buffer = static_cast<uint32_t*>(mem_Alloc(512, 4, 0, "Client.confirm_buffer"));
  if (!Client.confirm_buffer) return false;
  std::memset(Client.confirm_buffer, 0, 512);
  Client.event_tag_buffer = static_cast<uint32_t*>(mem_Alloc(512, 4, 0, "Client.event_tag_buffer"));
  if (!Client.event_tag_buffer) return false;
  std::memset(Client.event_tag_buffer, 0, 512);
  return true;
}

void client_ClearMessages() {
  Client.send_buffer = nullptr;
  Client.confirm_buffer = nullptr;
  Client.event_tag_buffer = nullptr;
  Client.msg_pool = {};
  Client.msg_list = nullptr;
  Client.confirm_count = 0;
  Client.static_pending = 0;
}

void client_QueueStartupConfirm() {
  Queued q;
  if (!take_node(MSG_STARTUPCONFIRM, MSG_STARTUPCONFIRM_SIZE, &q)) return;
  wire_PutU32(&q.body, Client.startup_id);
  queue(&q, kBudgetLong);
}

void client_QueueSquadRequest() {
  Queued q;
  if (!take_node(MSG_SQUADREQUEST, MSG_SQUADREQUEST_SIZE, &q)) return;
  put_text(&q.body, settings_Current.squadron, 22);
  put_text(&q.body, settings_Current.squadron_password, 12);
  queue(&q, kBudgetLong);
}

void client_QueuePlayerTrigger(uint16_t kind, uint16_t value) {
  Queued q;
  if (!take_node(MSG_PLAYERTRIG, MSG_PLAYERTRIG_SIZE, &q)) return;
  wire_PutU16(&q.body, kind);
  wire_PutU16(&q.body, value);
  queue(&q, kBudgetShort);
}

void client_QueueResponse(uint16_t kind, uint32_t value) {
  Queued q;
  if (!take_node(MSG_RESPONSE, MSG_RESPONSE_SIZE, &q)) return;
  wire_PutU16(&q.body, kind);
  wire_PutU32(&q.body, value);
  queue(&q, kBudgetLong);
}

void client_QueueChat(const char* text, uint16_t recipient_kind, uint16_t squadron) {
  Queued q;
  if (!take_node(MSG_CHAT, MSG_CHAT_SIZE, &q)) return;
  wire_PutU16(&q.body, recipient_kind);
  wire_PutU16(&q.body, squadron);
  put_text(&q.body, text, 128);
  queue(&q, kBudgetLong);
}

void client_QueuePlayerType() {
  Queued q;
  if (!take_node(MSG_PLAYERTYPE, MSG_PLAYERTYPE_SIZE, &q)) return;
  wire_PutU16(&q.body, static_cast<uint16_t>(Client.player_type));
  queue(&q, kBudgetLong);
}

void client_QueueMidair() { queue_position(MSG_MIDAIR, MSG_MIDAIR_SIZE, player_position()); }
void client_QueuePlayerCrash() { queue_position(MSG_PLAYERCRASH, MSG_PLAYERCRASH_SIZE, player_position()); }

void client_QueueWingCommand(uint16_t code) {
  Queued q;
  if (!take_node(MSG_WINGCOMMAND, MSG_WINGCOMMAND_SIZE, &q)) return;
  wire_PutU16(&q.body, code);
  queue(&q, kBudgetLong);
}

void client_QueuePlayerReset(uint16_t flags) {
  if ((flags & 1) && Player.object) Player.object->hit_points = 0x400;
  Queued q;
  if (!take_node(MSG_PLAYERRESET, MSG_PLAYERRESET_SIZE, &q)) return;
  wire_PutU16(&q.body, flags);
  put_vector(&q.body, player_position());
  queue(&q, kBudgetLong);
}

void client_QueueSelfDestruct() {
  Queued q;
  if (!take_node(MSG_SELFDESTRUCT, MSG_SELFDESTRUCT_SIZE, &q)) return;
  queue(&q, kBudgetLong);
}

void client_QueueBulletHitStatic(DCB* object) {
  Queued q;
  if (!object || !take_node(MSG_BULLETHIT_ST, MSG_BULLETHIT_ST_SIZE, &q)) return;
  wire_PutU32(&q.body, weap_HitRecord.serial);
  put_vector(&q.body, object->position);
  wire_PutU16(&q.body, frame16());
  queue(&q, kBudgetShort, true);
}

void client_QueueBulletHit(DCB* replica) {
  Queued q;
  if (!replica || !take_node(MSG_BULLETHIT, MSG_BULLETHIT_SIZE, &q)) return;
  wire_PutU32(&q.body, replica->serial);
  wire_PutU32(&q.body, weap_HitRecord.serial);
  wire_PutU16(&q.body, frame16());
  queue(&q, kBudgetShort, true);
}

void client_QueueEcmDrop(DCB* object) {
  Queued q;
  if (!object || !take_node(MSG_ECMDROP, MSG_ECMDROP_SIZE, &q)) return;
  put_high16(&q.body, object->position);
  const _CLIENT_DCB* o = dcb_Long(object);
  wire_PutU16(&q.body, static_cast<uint16_t>(o ? o->size_factor : 0));
  queue(&q, kBudgetLong);
}

void client_QueueBulletFired(DCB* bullet) {
  const _CLIENT_DCB* o = bullet ? dcb_Long(bullet) : nullptr;
  Queued q;
  if (!o || !take_node(MSG_BULLETFIRED, MSG_BULLETFIRED_SIZE, &q)) return;
  wire_PutU32(&q.body, o->client_id);
  put_vector(&q.body, o->position);
  put_vector(&q.body, o->displacement);
  wire_PutI16(&q.body, high16(o->attitude.yaw));
  wire_PutI16(&q.body, high16(o->attitude.pitch));
  wire_PutI16(&q.body, high16(o->attitude.roll));
  wire_PutU16(&q.body, frame16());
  wire_PutU8(&q.body, static_cast<uint8_t>(weap_PlayerTypeIndex));
  wire_PutU8(&q.body, 0);
  queue(&q, kBudgetLong);
}

void client_QueueLaunchMissile(DCB* aircraft) {
  const _CLIENT_DCB* o = aircraft ? dcb_Long(aircraft) : nullptr;
  if (!o) return;
  bool released;
  _FIX_VECTOR point = release_point(&released);
  Queued q;
  if (!take_node(MSG_LAUNCHMISSILE, MSG_LAUNCHMISSILE_SIZE, &q)) return;
  uint32_t target_id = 0, by_position = 0;
  _FIX_VECTOR target_position{};
  if (o->weapon_mode == 2 && o->target) {
    if (o->target->side_flags & DCB_STATIC) {
      by_position = 1;
      target_position = o->target->position;
    } else {
      target_id = o->target->serial;
    }
  }
  // A mount whose flag word is 1 drops its round without the type's separation.
  bool separation = weap_Launching && !(released && stores_ReleaseMountFlag == 1);
  wire_PutU32(&q.body, static_cast<uint32_t>(launching_index()));
  wire_PutU32(&q.body, target_id);
  put_vector(&q.body, point);
  wire_PutU32(&q.body, separation ? static_cast<uint32_t>(weap_Launching->separation_time) : 0);
  wire_PutU32(&q.body, separation ? static_cast<uint32_t>(weap_Launching->separation_accel) : 0);
  put_vector(&q.body, target_position);
  wire_PutU32(&q.body, by_position);
  queue(&q, kBudgetLong);
}

void client_QueueLaunchBomb(DCB* aircraft) {
  const _CLIENT_DCB* o = aircraft ? dcb_Long(aircraft) : nullptr;
  if (!o) return;
  bool released;
  _FIX_VECTOR point = release_point(&released);
  Queued q;
  if (!take_node(MSG_LAUNCHBOMB, MSG_LAUNCHBOMB_SIZE, &q)) return;
  _FIX_VECTOR aim{};
  uint8_t valid = 0;
  if (o->weapon_mode == 4) {
    aim = {Plane.sight_hit.x, Plane.sight_hit.y, Plane.sight_hit.z};
    valid = 1;
  } else if (o->weapon_mode == 3 && o->target) {
    aim = o->target->position;
    valid = 1;
  }
  put_vector(&q.body, aim);
  put_vector(&q.body, point);
  wire_PutU8(&q.body, static_cast<uint8_t>(launching_index()));
  wire_PutU8(&q.body, valid);
  queue(&q, kBudgetLong);
}

void client_QueueJettison(DCB* aircraft) {
  if (!aircraft) return;
  bool released;
  _FIX_VECTOR point = release_point(&released);
  Queued q;
  if (!take_node(MSG_JETTISONWEAPON, MSG_JETTISONWEAPON_SIZE, &q)) return;
  put_vector(&q.body, point);
  wire_PutU32(&q.body, static_cast<uint32_t>(launching_index()));
  queue(&q, kBudgetLong);
}

void client_WritePendingRecords(_WIRE_WRITER* writer) {
  // Room kept for the confirmation and the end mark, so that neither is ever crowded out.
  uint32_t reserve = MSG_HEADER_SIZE + MSG_MSGCONFIRM_BASE + 4u * static_cast<uint32_t>(Client.confirm_count);
  _DLL_NODE* node = Client.msg_list;
  while (node) {
    _DLL_NODE* next = node->next;
    auto* msg = reinterpret_cast<_CLIENT_MSG*>(node);
    uint16_t size = record_size(msg);
    // A record that does not fit waits, budget untouched, for the next packet.
    if (size <= MSG_RELIABLE_MAX && wire_Room(writer) >= reserve + size) {
      msg->budget = static_cast<int16_t>(msg->budget - 1);
      if (msg->budget < 0) {
        dllist_Unlink(&Client.msg_list, node);
        dllist_Give(&Client.msg_pool, node);
      }
      wire_PutBytes(writer, msg->record, size);
    }
    node = next;
  }
}

void client_CollectConfirm(uint32_t serial) {
  if (!Client.confirm_buffer || Client.confirm_count >= MSG_CONFIRM_MAX) return;
  Client.confirm_buffer[Client.confirm_count++] = serial;
}

void client_WriteMsgConfirm(_WIRE_WRITER* writer) {
  int32_t n = Client.confirm_count;
  if (n <= 0 || !Client.confirm_buffer) return;
  uint32_t size = MSG_MSGCONFIRM_BASE + 4u * static_cast<uint32_t>(n);
  if (wire_Room(writer) < size + MSG_HEADER_SIZE) return;  // waits for the next packet
  wire_PutU16(writer, MSG_MSGCONFIRM);
  wire_PutU16(writer, static_cast<uint16_t>(size));
  wire_PutU32(writer, static_cast<uint32_t>(n));
  for (int32_t i = 0; i < n; ++i) wire_PutU32(writer, Client.confirm_buffer[i]);
  Client.confirm_count = 0;
}

void client_OnMsgConfirm(const _MSG_RECORD* record) {
  _WIRE_READER r = record->body;
  uint32_t count = wire_ReadU32(&r);
  // The count can claim no more serials than the record holds.
  uint32_t room = wire_Left(&r) / 4;
  if (count > room) count = room;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t serial = wire_ReadU32(&r);
    for (_DLL_NODE* node = Client.msg_list; node; node = node->next) {
      if (node->serial != serial) continue;
      dllist_Unlink(&Client.msg_list, node);
      dllist_Give(&Client.msg_pool, node);
      break;
    }
  }
}
