// The client's packet: its message state, the reliable records it queues for the server, and the confirmations.
#pragma once
#include <cstdint>

#include "session/net/dllist.h"
#include "session/net/msgtypes.h"
#include "session/net/wire.h"
#include "shell/fix.h"

struct DCB;

// One reliable record waiting on the client's list: the node head, the resend budget and the
// wire record (u16 type, u16 size, u32 serial, body) as it goes into every packet.
struct _CLIENT_MSG {
  _DLL_NODE node;
  int16_t budget;  // packets left after the next one; below 0 the node goes back to the pool
  uint8_t record[MSG_RELIABLE_MAX];
};

// Nodes of the client's reliable pool.
constexpr int32_t CLIENT_MSG_NODES = 96;

// The client's state as its packet writer reads it. The buffers and the pool are made by
// client_InitMessages (from the client's init) and go with the client's memory at shutdown;
// the other fields are kept by the client update and its start-up handling.
struct _CLIENT {
  uint8_t* send_buffer;        // "Client.send_buffer", NET_PACKET_MAX bytes
  uint32_t* confirm_buffer;    // "Client.confirm_buffer": server event serials to confirm
  uint32_t* event_tag_buffer;  // "Client.event_tag_buffer": serials of events already run
  _DLL_LIST msg_pool;          // CLIENT_MSG_NODES nodes of _CLIENT_MSG
  _DLL_NODE* msg_list;         // the reliable list, written head first
  int32_t confirm_count;       // serials waiting in confirm_buffer (at most MSG_CONFIRM_MAX)
  int32_t static_pending;      // 1 while a MSG_STATICCONFIRM is owed
  uint16_t static_stamp;       // the stamp of the last static-data record applied; 0xffff at start
  uint32_t frame;              // client_Frame: 1 after the start-up message, +1 per connected tick
  int32_t round;               // the own round: -1 until the first start-up message
  uint16_t player_id;          // the player id of the start-up message
  int32_t send_shift;          // 1 in a mission, 4 in a network game
  uint32_t startup_id;         // the startup_id of the last start-up message accepted
  int32_t player_type;         // the player-type word of the start-up message
  _FIX_VECTOR camera;          // the camera position of the last tick
};
extern _CLIENT Client;

// Makes the client's send buffer, confirmation buffers and reliable pool from the current
// memory pool, and sets the static-data stamp to 0xffff. False when a block cannot be had
// (the blocks already made stay, for the client's memory mark to free).
bool client_InitMessages();
// Forgets the client's message state (its memory goes with the client's mark).
void client_ClearMessages();

// Reliable senders. Each takes a node, fills its record and queues it; with the pool
// exhausted the record is dropped without notice.
void client_QueueStartupConfirm();
void client_QueueSquadRequest();
void client_QueuePlayerTrigger(uint16_t kind, uint16_t value);
void client_QueueResponse(uint16_t kind, uint32_t value);
void client_QueueChat(const char* text, uint16_t recipient_kind, uint16_t squadron);
void client_QueuePlayerType();
void client_QueueMidair();
void client_QueueWingCommand(uint16_t code);
void client_QueuePlayerCrash();
// With bit 0 of the flags the player aircraft's hit points are first restored to 0x400.
void client_QueuePlayerReset(uint16_t flags);
void client_QueueSelfDestruct();
// The damage routine of the client's static objects and of every replica: the hit (the
// bullet's id in weap_HitRecord.serial) goes to the server instead of being applied here.
void client_QueueBulletHitStatic(DCB* object);
void client_QueueBulletHit(DCB* replica);
void client_QueueEcmDrop(DCB* object);
void client_QueueBulletFired(DCB* bullet);
// The launch senders release one store first; its release point goes into the record.
void client_QueueLaunchMissile(DCB* aircraft);
void client_QueueLaunchBomb(DCB* aircraft);
void client_QueueJettison(DCB* aircraft);

// Builds the client's packet and sends it: through the loopback in host mode, else to the
// server through the network driver (whose result is not acted on). Answers the packet's length.
uint32_t client_SendPacket();
// The parts of the packet, into a writer over the send buffer.
void client_WritePlayerData(_WIRE_WRITER* writer);
void client_WritePendingRecords(_WIRE_WRITER* writer);
void client_WriteMsgConfirm(_WIRE_WRITER* writer);
// A MSG_MSGCONFIRM from the server: every confirmed serial's node leaves the reliable list.
void client_OnMsgConfirm(const _MSG_RECORD* record);
// Collects a server event serial for the next confirmation; beyond MSG_CONFIRM_MAX it waits
// for the server's next resend.
void client_CollectConfirm(uint32_t serial);
