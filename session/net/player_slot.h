// The server's player slot and event node: the records that the server keeps per seated player and that the
// start-up message reads.
#pragma once
#include <cstdint>

#include "flight/model/plane.h"
#include "session/net/dllist.h"
#include "shell/fix.h"

struct DCB;
struct _PLAYER_NAME;

// Seats of a server; a slot's index is the player number of every record, event, score and name.
constexpr int32_t SERVER_SLOTS = 16;
// Nodes of the server's event pool and of each player's.
constexpr int32_t SERVER_EVENT_NODES = 256;
constexpr int32_t SLOT_EVENT_NODES = 128;
// Serials a slot confirms or remembers per packet.
constexpr int32_t SLOT_SERIALS = 128;
// The far-object queue: 399 objects and the end mark.
constexpr int32_t SLOT_QUEUE_ENTRIES = 400;
// The longest event record (header, serial and body).
constexpr int32_t SERVER_EVENT_RECORD_MAX = 144;

// One entry of a slot's static list, nearest first.
struct _SLOT_STATIC {
  DCB* object;
  uint32_t distance;
};

// One pending event: the node head, how it is addressed and resent, and the wire record.
struct _SERVER_EVENT {
  _DLL_NODE node;
  uint16_t addressing;  // bit 0 range-limited, bit 1 not to the sender, bit 2 only to the sender, bit 3 team only
  int16_t resend;       // packets left in which it is sent
  uint32_t range;       // with bit 0: the greatest distance to a receiver's aircraft
  struct _PLAYER_SLOT* sender;
  uint16_t team;
  uint8_t record[SERVER_EVENT_RECORD_MAX];  // u16 type, u16 size, u32 serial (the node's), body
};

// Addressing bits.
enum : uint16_t { EVT_TO_RANGE = 0x01, EVT_NOT_SENDER = 0x02, EVT_ONLY_SENDER = 0x04, EVT_ONLY_TEAM = 0x08 };

// One player seat. The fields from last_sequence to got_packet form the round state that a round restart
// clears; through static_stamp the level state that a level change clears.
struct _PLAYER_SLOT {
  uint32_t last_sequence;     // client frame of the newest MSG_PLAYERDATA taken
  uint32_t ticks_since_ref;   // ticks since the motion reference
  uint32_t far_count;         // objects in the far queue when built; 0 rebuilds it
  int32_t score;              // the player's score
  DCB* noticed_target;        // the target last reported by this player
  uint32_t expected_ticks;    // ticks by which the next MSG_PLAYERDATA is expected
  _FIX_VECTOR view_origin;    // the client's camera position as last reported
  uint32_t got_packet;        // set while the packets of the current tick are parsed
  uint32_t statics_left;      // entries of the static list not yet confirmed
  uint32_t entering;          // 1 from seating to the first MSG_PLAYERDATA
  uint32_t entered;           // 1 once the player takes part
  uint32_t static_batch;      // entries sent in the last MSG_STATICDATA
  uint32_t static_stamp;      // stamp of the static batch being sent
  DCB* aircraft;              // the player's aircraft in the server's player pool
  uint16_t in_use;            // 1 while seated
  uint16_t remote;            // 1 when reached through the network driver
  uint32_t number;            // the slot's index 0-15
  uint32_t transport_id;      // the driver's player id; 0 for the local client
  _SLOT_STATIC* static_list;  // "PLAYER STATIC LIST", or null
  uint32_t* confirm_buffer;   // "PLAYER CONFIRM BUFFER": serials to confirm in the next packet
  _DLL_LIST event_pool;       // SLOT_EVENT_NODES nodes of _SERVER_EVENT
  DCB** object_queue;         // "PLAYER OBJ QUE": the far queue, ended by OBJECT_QUEUE_END
  int32_t queue_cursor;       // index of the next queue entry
  _PLAYER_NAME* name_entry;   // this player's entry of net_PlayerNames
  uint32_t* tag_buffer;       // "PLAYER EVENT TAG BUFFER": serials of the previous packet's records
  int32_t team;               // team id, -1 none
  uint8_t target_mask;        // side flags that this player's aircraft treats as targets
  uint8_t own_type;           // this player's own side flags
  uint16_t player_type;       // the aircraft description flown (0 or 1), 0xffff until chosen
  _DLL_NODE* event_list;      // this player's pending events, newest distribution first
  uint32_t tag_count;         // serials in the tag buffer
  uint32_t confirm_count;     // serials in the confirm buffer
  uint32_t startup_due;       // 1 while MSG_STARTUPDATA is owed
  uint32_t startup_id;        // plus 1 each time a start-up becomes due
  uint32_t squadron_cursor;   // the next squadron entry to announce
  void* memory_start;         // "PLAYER MEM START"
  void* memory_end;           // "PLAYER MEM END"
  uint32_t ticks_seated;      // plus 1 every tick while seated
  uint32_t chat_cooldown;     // ticks until the next chat line is relayed
  uint32_t first_packet_done;
  _PLAYER_DESCRIPTION description;      // the description in use
  _PLAYER_DESCRIPTION descriptions[2];  // the two set-ups the player can switch between
  uint32_t model_id;                    // dynamic-model id of description 0's aircraft model
  uint32_t last_receive;                // game tick of the last packet
};

// The end mark of a slot's object queue.
inline DCB* const OBJECT_QUEUE_END = reinterpret_cast<DCB*>(~uintptr_t{0});
