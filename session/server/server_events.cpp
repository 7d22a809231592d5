// The server's event queue: the queue routines, the distribution to the players' lists, the event records of
// a packet and their confirmation.
#include <algorithm>
#include <cstring>

#include "flight/model/level_load.h"
#include "session/net/msgtypes.h"
#include "session/server/server_local.h"
#include "shell/bin.h"
#include "shell/bytes.h"
#include "shell/print.h"
#include "world/objq.h"

namespace {

// Turns game events into wire records and carries them to the players. A queue routine takes a
// node from the server's pool, writes the record at once and pushes it on the server's list.
// Distribution copies the queued events to the lists of the players they reach and empties the
// server's list. From there a record goes into packet after packet until its resend count runs out
// or the player confirms its serial. Both kinds of pool are finite, and an event that finds no
// free node is dropped.
constexpr uint32_t kTextMax = 127;
constexpr int32_t kScoresMax = 8;
// In the units of object positions, since reaches() compares it with the distance to a player's
// aircraft.
constexpr uint32_t kBulletRange = 0x4740000;

_SERVER_EVENT* as_event(_DLL_NODE* node) { return reinterpret_cast<_SERVER_EVENT*>(node); }

// A node of the server's pool with the addressing of the arguments, or null when the pool is exhausted.
_SERVER_EVENT* take_event(uint32_t addressing, int32_t resend, uint32_t range, _PLAYER_SLOT* sender, int32_t team) {
  _DLL_NODE* node = dllist_Take(&Server.event_pool);
  if (!node) return nullptr;
  _SERVER_EVENT* event = as_event(node);
  event->addressing = static_cast<uint16_t>(addressing);
  // The field has 16 bits, so a larger count is held at 32767 rather than wrapping to a negative
  // one, which would end the event after its first packet.
  event->resend = static_cast<int16_t>(std::clamp(resend, -32768, 32767));
  event->range = range;
  event->sender = sender;
  event->team = static_cast<uint16_t>(team);
  // The writers rely on this: bytes they leave out, such as a text's terminator or the name of a
  // removed model, go out as zeros and not as remains of the node's last use.
  std::memset(event->record, 0, sizeof event->record);
  return event;
}

// A writer over the node's record, with the header written.
_WIRE_WRITER record_writer(_SERVER_EVENT* event, uint16_t type, uint16_t size) {
  _WIRE_WRITER w;
  wire_WriterInit(&w, event->record, size);
  wire_PutU16(&w, type);
  wire_PutU16(&w, size);
  // Type and size fill bytes 0 to 3, so the serial lies at byte 4, where Server_DistributeEvents
  // replaces it in each copy.
  wire_PutU32(&w, event->node.serial);
  return w;
}

void push(_SERVER_EVENT* event) { dllist_Push(&Server.event_list, &event->node); }

// Expects three consecutive components; callers pass the address of a vector's x. A null position
// becomes three zeros, so the body keeps its length.
void put_position(_WIRE_WRITER* w, const int32_t* position) {
  for (int32_t i = 0; i < 3; ++i) wire_PutI32(w, position ? position[i] : 0);
}

uint16_t record_size(const uint8_t* record) { return bytes_U16(record + 2); }

// The position that a range-limited event is measured from (offset 12 of every such body).
_FIX_VECTOR record_position(const uint8_t* record) {
  _WIRE_READER r;
  wire_ReaderInit(&r, record + 12, 12);
  _FIX_VECTOR p;
  p.x = wire_ReadI32(&r);
  p.y = wire_ReadI32(&r);
  p.z = wire_ReadI32(&r);
  return p;
}

// The addressing bits add up: a player must pass the test of each bit that is set, and addressing
// 0 lets every slot through.
bool reaches(const _SERVER_EVENT* event, const _PLAYER_SLOT* slot) {
  if ((event->addressing & EVT_NOT_SENDER) && event->sender == slot) return false;
  if ((event->addressing & EVT_ONLY_SENDER) && event->sender != slot) return false;
  if ((event->addressing & EVT_ONLY_TEAM) && static_cast<uint32_t>(event->team) != static_cast<uint32_t>(slot->team))
    return false;
  if (event->addressing & EVT_TO_RANGE) {
    // Without an aircraft there is nothing to measure from, so such a player gets no range-limited
    // events.
    if (!slot->aircraft) return false;
    _FIX_VECTOR p = record_position(event->record);
    // The subtraction is unsigned so that coordinates far apart wrap instead of overflowing a
    // signed integer.
    _FIX_VECTOR d = {
        static_cast<int32_t>(static_cast<uint32_t>(p.x) - static_cast<uint32_t>(slot->aircraft->position.x)),
        static_cast<int32_t>(static_cast<uint32_t>(p.y) - static_cast<uint32_t>(slot->aircraft->position.y)),
        static_cast<int32_t>(static_cast<uint32_t>(p.z) - static_cast<uint32_t>(slot->aircraft->position.z))};
    if (static_cast<uint32_t>(fix_VecLengthFast(&d)) > event->range) return false;
  }
  return true;
}

}  // namespace

// The value takes bytes 8 to 11, which puts the position at byte 12, where record_position expects
// it. An EVT_TO_RANGE event therefore needs a position; with null its range is measured from the
// origin.
void Server_QueueEvent(const _SERVER_EVENT_ARGS* args) {
  const _SERVER_EVENT_ARGS& a = *args;
  _SERVER_EVENT* event = take_event(a.addressing, a.resend, a.range, a.sender, a.team);
  if (!event) return;
  _WIRE_WRITER w = record_writer(event, static_cast<uint16_t>(a.type), EVT_GENERAL_SIZE);
  wire_PutU32(&w, a.value);
  put_position(&w, a.position);
  push(event);
}

// Fields without a parameter here stay zero, including the team, so EVT_ONLY_TEAM would address
// team 0.
void Server_QueueEventC(uint32_t type, uint32_t value, int32_t resend, uint32_t addressing, uint32_t range,
                        _PLAYER_SLOT* sender, const int32_t* position) {
  _SERVER_EVENT_ARGS args{};
  args.type = type;
  args.value = value;
  args.resend = resend;
  args.addressing = addressing;
  args.range = range;
  args.sender = sender;
  args.position = position;
  Server_QueueEvent(&args);
}

void Server_QueueText(const _SERVER_EVENT_ARGS* args) {
  const _SERVER_EVENT_ARGS& a = *args;
  const char* text = a.text ? a.text : "";
  // At most 127 characters are taken, and a longer text is cut without notice.
  uint32_t length = static_cast<uint32_t>(strnlen(text, kTextMax));
  // The 10 bytes are the header and the kind; the rest rounds up to an even size with at least one
  // zero after the text. A length of 4 gives 6 bytes and a size of 16, and a length of 5 gives the
  // same.
  uint16_t size = static_cast<uint16_t>(10 + ((length + 2) & ~1u));
  _SERVER_EVENT* event = take_event(a.addressing, 16, a.range, a.sender, a.team);
  if (!event) return;
  _WIRE_WRITER w = record_writer(event, EVT_TEXT, size);
  wire_PutU16(&w, static_cast<uint16_t>(a.value));
  wire_PutBytes(&w, text, length);
  push(event);
}

void Server_QueueTextC(const char* text, uint32_t addressing, uint32_t kind, _PLAYER_SLOT* sender, int32_t team) {
  _SERVER_EVENT_ARGS args{};
  args.text = text;
  args.addressing = addressing;
  args.value = kind;
  args.sender = sender;
  args.team = team;
  Server_QueueText(&args);
}

// The entry's text is the format and the two names are its arguments, a null name counting as
// empty. When the strings are not loaded or the number has no text, nothing is queued.
void Server_QueueGameText(int32_t number, const char* first, const char* second, uint32_t addressing, uint32_t kind,
                          _PLAYER_SLOT* sender, int32_t team) {
  const _TEXT_RESOURCE_ENTRY* entry = bin_GameStrings ? bin_GetEntry(bin_GameStrings, number) : nullptr;
  if (!entry || !entry->data) return;
  char line[kTextMax + 1];
  print_Format(entry->data, line, sizeof line, first ? first : "", second ? second : "");
  Server_QueueTextC(line, addressing, kind, sender, team);
}

void Server_QueueScoreList(const _SERVER_EVENT_ARGS* args) {
  if (!Server.slots) return;
  int32_t order[SERVER_SLOTS];
  int32_t n = 0;
  for (int32_t i = 0; i < SERVER_SLOTS; ++i)
    if (Server.slots[i].in_use) order[n++] = i;
  if (n == 0) return;
  // The sort is stable, so players with equal scores stay in slot order and the list does not
  // shuffle between two events.
  std::stable_sort(order, order + n,
                   [](int32_t a, int32_t b) { return Server.slots[a].score > Server.slots[b].score; });
  // Cut only after the sort, so the best eight remain and not the first eight slots.
  n = std::min(n, kScoresMax);
  const _SERVER_EVENT_ARGS& a = *args;
  _SERVER_EVENT* event = take_event(a.addressing, 1024, a.range, a.sender, a.team);
  if (!event) return;
  // Header and count take 12 bytes and each player 4, so a full list of eight has 44 bytes.
  _WIRE_WRITER w = record_writer(event, EVT_SCORES, static_cast<uint16_t>(12 + 4 * n));
  wire_PutU32(&w, static_cast<uint32_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    wire_PutU16(&w, static_cast<uint16_t>(order[i]));
    // The score is read now, so callers change it before they queue the list. A negative one
    // travels as its low 16 bits: -1 goes out as 65535.
    wire_PutU16(&w, static_cast<uint16_t>(Server.slots[order[i]].score));
  }
  push(event);
}

// Uses only the value and the sender of the arguments; the addressing is fixed at 0, so the entry
// goes to everyone.
void Server_QueuePlayerInfo(const _SERVER_EVENT_ARGS* args) {
  uint32_t number = args->value;
  // The number indexes net_PlayerNames below. As it is unsigned, a negative number arrives as a
  // huge one and is refused too.
  if (number >= static_cast<uint32_t>(NET_PLAYER_NAMES)) return;
  const _PLAYER_NAME& entry = net_PlayerNames[number];
  _SERVER_EVENT* event = take_event(0, 1024, 0, args->sender, -1);
  if (!event) return;
  _WIRE_WRITER w = record_writer(event, EVT_PLAYERINFO, EVT_PLAYERINFO_SIZE);
  wire_PutU16(&w, static_cast<uint16_t>(number));
  wire_PutBytes(&w, entry.name, sizeof entry.name);
  wire_PutBytes(&w, entry.class_name, sizeof entry.class_name);
  wire_PutU16(&w, entry.team);
  wire_PutU16(&w, entry.player_type);
  push(event);
}

void Server_QueueRoundRestart(const _SERVER_EVENT_ARGS* args) {
  const _SERVER_EVENT_ARGS& a = *args;
  _SERVER_EVENT* event = take_event(a.addressing, 1024, a.range, a.sender, a.team);
  if (!event) return;
  _WIRE_WRITER w = record_writer(event, EVT_ROUNDRESTART, EVT_ROUNDRESTART_SIZE);
  wire_PutU16(&w, static_cast<uint16_t>(a.value));
  // The record names the coming round, one above the current one; the counter itself is not
  // changed here.
  wire_PutU32(&w, Server.round + 1);
  push(event);
}

void Server_QueueSquadronInfo(const _SERVER_EVENT_ARGS* args) {
  const _SERVER_EVENT_ARGS& a = *args;
  _SERVER_EVENT* event = take_event(a.addressing, 1024, a.range, a.sender, a.team);
  if (!event) return;
  _WIRE_WRITER w = record_writer(event, EVT_SQUADRON, EVT_SQUADRON_SIZE);
  wire_PutU16(&w, static_cast<uint16_t>(a.value));
  wire_PutU16(&w, static_cast<uint16_t>(a.extra_word));
  const char* name = a.text ? a.text : "";
  wire_PutBytes(&w, name, static_cast<uint32_t>(strnlen(name, 21)));
  push(event);
}

// The record holds copies of all it needs, so the caller may give the object back to its pool
// right after the call.
void Server_QueueObjectState(DCB* round, _PLAYER_SLOT* slot, uint8_t first, uint8_t second) {
  if (!round) return;
  // A resend count of 1 means one packet: a lost bullet is not sent again.
  _SERVER_EVENT* event = take_event(EVT_TO_RANGE | EVT_NOT_SENDER, 1, kBulletRange, slot, -1);
  if (!event) return;
  _WIRE_WRITER w = record_writer(event, EVT_BULLET, EVT_BULLET_SIZE);
  wire_PutU32(&w, round->serial);
  put_position(&w, &round->position.x);
  put_position(&w, &round->direction.x);
  // Only the high half of each angle is sent; on_bullet_fired shifts the same 16 bits back up when
  // a client reports a shot.
  wire_PutI16(&w, static_cast<int16_t>(round->attitude.yaw >> 16));
  wire_PutI16(&w, static_cast<int16_t>(round->attitude.pitch >> 16));
  wire_PutI16(&w, static_cast<int16_t>(round->attitude.roll >> 16));
  wire_PutU16(&w, static_cast<uint16_t>(Server.frame));
  wire_PutU8(&w, first);
  wire_PutU8(&w, second);
  push(event);
}

void Server_QueueDynamicModel(const _DYMOD* model, uint32_t removed) {
  if (!model) return;
  _SERVER_EVENT* event = take_event(0, 1024, 0, nullptr, -1);
  if (!event) return;
  _WIRE_WRITER w = record_writer(event, EVT_DYNMODEL, EVT_DYNMODEL_SIZE);
  wire_PutU32(&w, removed ? 1 : 0);
  wire_PutU32(&w, static_cast<uint32_t>(model->slot));
  // A removal is identified by the slot alone, and its name field stays zero.
  if (!removed) wire_PutBytes(&w, model->file_name, static_cast<uint32_t>(strnlen(model->file_name, 15)));
  push(event);
}

void Server_DistributeEvents() {
  if (!Server.slots) return;
  for (int32_t i = 0; i < SERVER_SLOTS; ++i) {
    _PLAYER_SLOT* slot = &Server.slots[i];
    // A slot without its own node pool cannot hold copies and is passed over.
    if (!slot->in_use || !slot->event_pool.nodes) continue;
    for (_DLL_NODE* node = Server.event_list; node; node = node->next) {
      const _SERVER_EVENT* event = as_event(node);
      if (!reaches(event, slot)) continue;
      _DLL_NODE* copy_node = dllist_Take(&slot->event_pool);
      if (!copy_node) continue;  // this player misses it
      _SERVER_EVENT* copy = as_event(copy_node);
      copy->addressing = event->addressing;
      copy->resend = event->resend;
      copy->range = event->range;
      copy->sender = event->sender;
      copy->team = event->team;
      std::memcpy(copy->record, event->record, sizeof copy->record);
      _WIRE_WRITER w;
      wire_WriterInit(&w, copy->record + 4, 4);
      // Confirmations are looked up by the serial of the node in the player's own list, so the
      // copy must carry that serial and not the one of the server's node.
      wire_PutU32(&w, copy_node->serial);
      dllist_Push(&slot->event_list, copy_node);
    }
  }
  // The list is drained whether or not an event reached anybody, so a player who is seated later
  // does not receive it. Without this the server's pool would run empty.
  while (_DLL_NODE* node = Server.event_list) {
    dllist_Unlink(&Server.event_list, node);
    dllist_Give(&Server.event_pool, node);
  }
}

// Writes one MSG_EVENTDATA record that wraps as many waiting events as fit. Its size and count are
// known only at the end, so they are first written as zeros and patched afterwards.
void Server_WriteEventData(_WIRE_WRITER* writer, _PLAYER_SLOT* slot) {
  if (!slot->event_list) return;
  // The events stop where the object data and the end mark would no longer fit; the rest wait.
  uint32_t limit = std::min(writer->capacity, NET_PACKET_MAX - SERVER_OBJECT_RESERVE);
  uint32_t start = writer->at;
  if (start + MSG_EVENTDATA_BASE > limit) return;
  wire_PutU16(writer, MSG_EVENTDATA);
  wire_PutU16(writer, 0);
  wire_PutU16(writer, 0);
  uint16_t count = 0;
  _DLL_NODE* node = slot->event_list;
  while (node) {
    // Read before the node may be unlinked and given back below.
    _DLL_NODE* next = node->next;
    _SERVER_EVENT* event = as_event(node);
    uint16_t size = record_size(event->record);
    // Stops at the first record that does not fit, even if a shorter one behind it would.
    if (writer->at + size > limit) break;
    wire_PutBytes(writer, event->record, size);
    ++count;
    // Counts packets written: an event with 2 goes out in two packets and is then dropped, one
    // with 1024 is in practice repeated until it is confirmed.
    if (--event->resend <= 0) {
      dllist_Unlink(&slot->event_list, node);
      dllist_Give(&slot->event_pool, node);
    }
    node = next;
  }
  if (count == 0) {
    // Takes the header back, so that no empty event record is sent.
    writer->at = start;
    return;
  }
  // The size covers the record's own header as well as the events.
  wire_PatchU16(writer, start + 2, static_cast<uint16_t>(writer->at - start));
  wire_PatchU16(writer, start + 4, count);
}

// A serial that is no longer in the list, because it was confirmed before or its resends ran out,
// is ignored.
void Server_ConfirmEvent(_PLAYER_SLOT* slot, uint32_t serial) {
  for (_DLL_NODE* node = slot->event_list; node; node = node->next) {
    if (node->serial != serial) continue;
    dllist_Unlink(&slot->event_list, node);
    dllist_Give(&slot->event_pool, node);
    return;
  }
}
