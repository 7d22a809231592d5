// The server's state, its event queue and the routines that other parts of the program call on it.
#pragma once
#include <cstdint>

#include "session/net/msgtypes.h"
#include "session/net/player_slot.h"
#include "world/dcb.h"

struct _NET_JOIN_ARGS;

struct _GAME_RULES;
struct _DYMOD;

// The argument block that a poster fills and hands to a queue routine; a routine copies what its
// event type uses.
struct _SERVER_EVENT_ARGS {
  uint32_t addressing;  // EVT_TO_RANGE, EVT_NOT_SENDER, EVT_ONLY_SENDER, EVT_ONLY_TEAM
  uint32_t type;        // the event type
  uint32_t value;       // the general body's value; a text's kind
  uint32_t extra1;      // passed-through bytes of the gun-round event
  uint32_t extra2;
  uint32_t range;           // with EVT_TO_RANGE, in world units
  const int32_t* position;  // three words, or null for 0
  _PLAYER_SLOT* sender;     // the slot the event concerns, or null
  int32_t resend;           // packets in which it is sent
  const char* text;         // a text event's text (at most 127 characters are sent)
  int32_t team;             // with EVT_ONLY_TEAM
  uint32_t extra_word;      // the squadron event's extra word
};

// The server's state: zeroed by Server_Init, kept for one server run.
struct _SERVER {
  _PLAYER_SLOT* slots;    // "Player Buffer": SERVER_SLOTS records
  int32_t player_count;   // players seated
  uint8_t* send_buffer;   // "Server.send_buffer_ptr", NET_PACKET_MAX bytes
  uint32_t send_size;     // bytes of the packet being built
  uint32_t frame;         // 1 after Server_Init, plus 1 per tick
  _DLL_LIST event_pool;   // SERVER_EVENT_NODES nodes of _SERVER_EVENT
  _DLL_NODE* event_list;  // events queued since the last distribution, newest first
  void* anchor;           // "Server Anchor"
  uint32_t* tmp_buffer;   // "Server TMP Buffer": the serials of the packet being parsed
  uint32_t tmp_count;
  int32_t packet_interval;  // ticks between two packets of one client
  int32_t packet_shift;     // log2 of the interval
  uint32_t send_mask;       // send-turn mask
  uint16_t object_stamp;    // advanced once per object-data record written
  uint32_t* receive_load;   // server-only process: 32 counters of packets and send retries per frame
  uint32_t receive_index;
  int32_t session_lost;
  DCB* last_aircraft;  // the player aircraft created last
  int32_t player_limit;
  int32_t kill_mode;  // 0 the killed aircraft dives, 1 it spins in
  uint32_t round;
  uint32_t round_end_time;
  int32_t restart_request;  // 0 none, 1 restart the round, 2 next level
  uint32_t packet_round;    // the round of the packet being parsed
  void* level_start;        // "Server level_mem_start"
  void* level_end;          // "Server level_mem_end"
  int32_t peak_players;
  // The status statistics of a server-only process.
  uint32_t ticks_occupied, ticks_empty, largest_packet, average_packet;
  int32_t notice_sent;
  char start_time[32];
  uint32_t size_ring[64];
  uint32_t size_index;
  int32_t fade_pending;
};
extern _SERVER Server;

// The display work of a server that shares its process with the game's screen, filled by the program at start-up;
// a null slot does nothing (a server without a screen).
struct _SERVER_HOOKS {
  void (*fade_in)();             // the first frame after a level start: the level's palette fades in
  void (*reset_colour_match)();  // at shutdown: the palette's colour matching goes back to its first mode
  // a server-only process, every 32nd frame: the status frame with the 32 receive-load counters
  void (*draw_status)(const uint32_t* receive_load);
};
// Sets the hooks (null empties them).
void Server_SetHooks(const _SERVER_HOOKS* hooks);

// What host mode hands the server before it starts (the game-mode module alone knows both halves); empty outside
// host mode, so a dedicated server frees no tag and has no local client to report to.
struct _SERVER_HOST_LINKS {
  int32_t session_tag;            // the running game's named-block tag, freed when the server shuts down
  void (*report_player_death)();  // in a mission, the local client's report of its aircraft's death
  void (*level_released)();       // the server level's memory went: the local client waits for the new level
};
// Sets the links (null empties them).
void Server_SetHostLinks(const _SERVER_HOST_LINKS* links);

// Tells the local client, through the host links, that the server level's memory has gone.
void Server_LevelReleased();

// The game-mode slots.
void Server_Init();
int32_t Server_Tick();  // 1 when the exit request is set
void Server_Draw();
// The status display of a server-only process, every 32nd frame: the average packet size, then the status frame.
void Server_DrawStatus();
void Server_Shutdown();
// The packet rhythm that the level load sets: ticks between two packets of a client, the send-turn mask and
// the interval's log2.
void Server_SetModeValues(int32_t interval, int32_t mask, int32_t shift);
// Sends the packet in the send buffer to the slot: through the driver, or the loopback for the local slot. A
// packet over NET_PACKET_MAX ends the program with the overflow box.
void Server_SendToPLayer(_PLAYER_SLOT* slot);
// Installs the join, leave and session-lost callbacks on the network layer.
void Server_RegisterNetCallbacks();
// Callbacks, given the arriving or departing player. Seating changes nothing when it is refused.
void Server_OnPlayerJoined(const _NET_JOIN_ARGS* args);
void Server_OnPlayerLeft(const _NET_JOIN_ARGS* args);
void Server_OnSessionLost();
// The round restart and level change of the seated players.
void Server_RegisterPlayers();
void Server_ResetPlayers();
// The first object of the server's active list with that serial id, or null.
DCB* Server_FindObjectById(uint32_t id);
// The static object whose x and z equal the position's, or null.
DCB* Server_FindStaticAt(const _FIX_VECTOR* position);
// The slot of a player aircraft (its back pointer), or null.
_PLAYER_SLOT* Server_SlotOf(const DCB* aircraft);

// Queue routines: each takes a node of the server's pool (none: nothing is queued) and reads its
// argument block.
void Server_QueueEvent(const _SERVER_EVENT_ARGS* args);
void Server_QueueText(const _SERVER_EVENT_ARGS* args);
void Server_QueueScoreList(const _SERVER_EVENT_ARGS* args);
void Server_QueuePlayerInfo(const _SERVER_EVENT_ARGS* args);  // value: the player number; sender: the slot
void Server_QueueRoundRestart(const _SERVER_EVENT_ARGS* args);
void Server_QueueSquadronInfo(const _SERVER_EVENT_ARGS* args);
void Server_QueueObjectState(DCB* round, _PLAYER_SLOT* slot, uint8_t first, uint8_t second);
// The dynamic-model event of a registry record to all: 0 added (with its name), 1 removed.
void Server_QueueDynamicModel(const _DYMOD* model, uint32_t removed);
// The same, from arguments.
void Server_QueueTextC(const char* text, uint32_t addressing, uint32_t kind, _PLAYER_SLOT* sender, int32_t team);
void Server_QueueEventC(uint32_t type, uint32_t value, int32_t resend, uint32_t addressing, uint32_t range,
                        _PLAYER_SLOT* sender, const int32_t* position);
// A numbered game text, formatted with up to two names, queued as a text event (a missing entry sends nothing).
void Server_QueueGameText(int32_t number, const char* first, const char* second, uint32_t addressing, uint32_t kind,
                          _PLAYER_SLOT* sender, int32_t team);
