// The client half of the game modes: its state, the tick and object loop, the replicas, the server's records and
// events, and the client's side of the start-up message.
#pragma once
#include <cstdint>

#include "session/client_grid.h"
#include "session/net/startup.h"
#include "session/net/wire.h"

struct DCB;
struct _CLIENT_DCB;

// The client's state, zeroed by client_Init and partly again by the reset routines.
struct _CLIENT_STATE {
  int32_t connected;           // client_Connected: the server's start-up message was accepted
  uint32_t server_round;       // the round of the server's last player-info record
  uint32_t last_server_frame;  // the newest server frame seen in a player-info record
  int32_t ticks_since_sync;
  int32_t expected_update_tick;
  int32_t update_lead;       // d of the last object data (the network debug page)
  int32_t object_data_seen;  // a packet of this tick held object data
  _CLIENT_DCB* new_list;     // the replica list being built from the current packet
  int32_t replicas_kept, replicas_created, statics_created;
  int32_t session_lost;  // client_SessionLost
  int32_t clear_pending, fade_pending;
  // The send parameters of the level (mission 2, 1, 1; network game 16, 15, 4).
  int32_t update_rate, send_mask, send_shift;
  // From the start-up message.
  int32_t first_startup;
  uint32_t startup_accepted;  // 1 once a start-up id was kept
  int32_t blackouts, gamecode, instructions, squadron, num_names, region, timeofday;
  char files[STARTUP_FILES][STARTUP_NAME];
  uint8_t* waypoints;  // 24 x num_waypoints bytes, or null
  int32_t num_waypoints;
  // From the server's records and events.
  uint8_t threat_bits;
  int32_t all_contacts;  // client_AllContacts
  int16_t score;
  int32_t winning_team;
  int32_t round_winner;
  uint16_t ranking[8][2];  // player id, score
  int32_t ranking_count;
  uint32_t nearest_threat;  // client_NearestThreat: the smallest distance of a guided replica aimed at the player
  uint32_t flight_start_tick;
  // The event serials of the previous event block and of the current one.
  uint32_t* previous_tags;  // Client.event_tag_buffer
  int32_t previous_count;
  uint32_t* current_tags;  // Client.tmp_buffer
};
extern _CLIENT_STATE client_State;

// The player-name table of a pure client: 128 entries of 42 bytes (name 22, aircraft 16, squadron, player type).
constexpr int32_t CLIENT_PLAYER_NAMES = 128;
extern uint8_t client_PlayerNames[CLIENT_PLAYER_NAMES][42];

// The mode's slots.
void client_Init();
// One client tick: 0 goes on, non-zero ends the game mode.
int32_t client_Update();
void client_Draw();
// Selects the return-to record of the state chain as the next state.
void client_Shutdown();

void client_ReceiveAll();
void client_UpdateObjects();
// The network callbacks.
void client_OnSessionLost();
void client_OnServerLeft();
void client_OnSystemNotice(uint32_t value);
// The reset routines of the round and level code.
void client_ResetNetState();
void client_RespawnReset();
void client_ResetForNewLevel();
void client_ResetViews();

// Sound: the cockpit emitters, engine emitters (0 when none could be had) and the cockpit tones.
void client_InitEmitters();
uint32_t client_CreateEngineEmitter(const DCB* object);
// Every 4th frame: the emitter 6 m ahead of the object, muted while its engine is off.
void client_MoveEngineEmitter(uint32_t handle, const DCB* object);
void client_UpdateCockpitTones();

// Replicas.
void client_BeginReplicaPass();
void client_OnObjectData(const _MSG_RECORD* record);
void client_EndReplicaPass();
void client_ReplicaStep(_CLIENT_DCB* replica);
// Removes the replica; views on it move to the replacement (or back to the cockpit without one).
void client_RemoveReplica(_CLIENT_DCB* replica, DCB* replacement);
// The replica with that server id, or null.
_CLIENT_DCB* client_FindReplica(uint32_t server_id);
// The server object a host-mode replica follows, or null.
DCB* client_ReplicaLink(const _CLIENT_DCB* replica);
// Host mode, when the server's level goes: the local client holds its level still (no update of its objects, no
// frame) until the new level's start-up message arrives, since its replicas, models and statics lie in the server's.
void client_AwaitNewLevel();
int32_t client_ReplicaCount();
// The emitter table was emptied: no replica holds an emitter any more.
void client_ReplicaEmittersLost();

// The server's records and events.
void client_ParsePacket(const uint8_t* packet, uint32_t length);
void client_StartSession(const _MSG_RECORD* record);
void client_OnPlayerInfo(const _MSG_RECORD* record);
void client_OnStaticData(const _MSG_RECORD* record);
void client_OnEventData(const _MSG_RECORD* record);
// One event: its type, its whole record (header, serial and body) and a reader over it.
struct _CLIENT_EVENT {
  uint16_t type;
  uint16_t length;
  uint32_t serial;
  _WIRE_READER body;  // over the whole event record
};
void client_DispatchRoundEvent(const _CLIENT_EVENT* event);
void client_DispatchEvent(const _CLIENT_EVENT* event);

// The client's side of the start-up message: -1 for a null message, a repeat, a message that
// fails its checks (nothing changes then) or another version (the game then ends); else 0.
int32_t startup_Parse(const uint8_t* message, uint32_t length);
