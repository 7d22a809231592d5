// The network driver table and what both instances share: network state, session list, busy retry.
#pragma once
#include <cstdint>

#include "session/net.h"

// One enumerated session: a block of the system pool labelled "Net Session Buffer", with
// the name stored at its end.
struct _NET_SESSION {
  _NET_SESSION* next;
  _NET_SESSION* previous;
  int32_t index;  // position in the list after the last renumbering
  const char* name;
  uint8_t instance_id[16];
  uint8_t application_id[16];
  int32_t password_required;
  int32_t current_players;
  int32_t max_players;
  uint32_t user[4];
  uint32_t spare[2];
};

// The 34 operations of a transport, in slot order. A driver that is not initialised answers
// at once without touching its transport.
struct _NET_DRIVER {
  // 0: appends an enumerated session and renumbers the list; null when no memory.
  _NET_SESSION* (*add_session)(const char* name, const uint8_t* instance_id, const uint8_t* application_id,
                               int32_t password_required, int32_t current_players, int32_t max_players, uint32_t user1,
                               uint32_t user2, uint32_t user3, uint32_t user4);
  // 1: unlinks and frees one session record, then renumbers.
  void (*remove_session)(_NET_SESSION* session);
  // 2: empties the session list.
  void (*clear_sessions)();
  // 3: the session with these 16 instance-identifier bytes, or null.
  _NET_SESSION* (*find_session)(const uint8_t* instance_id);
  // 4: the session at a list index, or null.
  _NET_SESSION* (*find_session_by_index)(int32_t index);
  // 5: numbers the sessions 0, 1, ... in list order.
  void (*renumber_sessions)();
  // 6: initialises the driver: 0, or 1 when it cannot (nothing left allocated).
  int32_t (*init)();
  // 7: shuts the driver down and frees its buffers: 0.
  int32_t (*shutdown)();
  // 8: prepares TCP/IP to an address: 0, non-zero on failure.
  int32_t (*connect_tcpip)(const _NET_ADDRESS* address);
  // 9: prepares a modem connection with a phone number: 0, non-zero on failure or not offered.
  int32_t (*connect_modem)(const _NET_ADDRESS* phone);
  // 10: prepares a serial connection: 0, non-zero on failure or not offered.
  int32_t (*connect_serial)(const _NET_SERIAL_SETTINGS* settings);
  // 11: prepares an IPX connection: 0, non-zero on failure or not offered.
  int32_t (*connect_ipx)();
  // 12: closes the prepared connection: 0, 1 when not initialised.
  int32_t (*close_connection)();
  // 13: starts listing this game's sessions: 0 started, 1 still connecting, -1 error.
  int32_t (*start_enum_sessions)();
  // 14: stops listing.
  void (*stop_enum_sessions)();
  // 15: joins a listed session: 0, 1 still connecting, -2 wrong password, -3 full, -1 other.
  int32_t (*join_session)(_NET_SESSION* session, const char* password);
  // 16: creates a session: 0, 1 still connecting, -2 refused password, -1 other.
  int32_t (*host_session)(const char* name, int32_t ignored, int32_t max_players, const char* password, uint32_t user1,
                          uint32_t user2, uint32_t user3, uint32_t user4);
  // 17: leaves or closes the session.
  void (*close_session)();
  // 18: creates this machine's player (the server's too with the flag): 0, 1 on failure.
  int32_t (*create_player)(const char* name, int32_t server_flag, const void* data, uint32_t size);
  // 19: destroys this machine's player.
  int32_t (*destroy_player)();
  // 20: messages waiting; 0 when not initialised.
  int32_t (*get_message_count)();
  // 21: the next game message with its length and sender, or null; system notices are handled inside.
  const uint8_t* (*receive)(uint32_t* length, uint32_t* sender);
  // 22: sends to the server: 0 sent, 2 busy through 2049 attempts, 1 other failure.
  int32_t (*send_to_server)(const void* data, uint32_t size);
  // 23: the same, guaranteed.
  int32_t (*send_to_server_guaranteed)(const void* data, uint32_t size);
  // 24: sends to one player: 0, 2 busy, 1 failure.
  int32_t (*send_to_player)(const void* data, uint32_t size, uint32_t player);
  // 25: the same, guaranteed.
  int32_t (*send_to_player_guaranteed)(const void* data, uint32_t size, uint32_t player);
  // 26: sends to all players: 0, 2 busy, 1 failure.
  int32_t (*send_to_all)(const void* data, uint32_t size);
  // 27: a static copy of a player's name, or null.
  const char* (*get_player_name)(uint32_t player);
  // 28: renames this machine's player.
  int32_t (*set_player_name)(uint32_t player, const char* name);
  // 29: waits for the server's player id: 0 known, -2 not in time, -1 not initialised.
  int32_t (*wait_server_id)(int32_t seconds);
  // 30: cancels a join in progress.
  void (*cancel_join)();
  // 31: sets the two ports: 0, 1 on failure.
  int32_t (*set_ports)(uint32_t first, uint32_t second);
  // 32: dynamic ports on or off: 0, 1 on failure.
  int32_t (*set_dynamic_port_usage)(int32_t on);
  // 33: queries the receive port: 0, 1 on failure.
  int32_t (*get_receive_port)(uint32_t argument);
};

// The two instances (the session library is kind 1).
extern const _NET_DRIVER net_DirectPlayDriver;
extern const _NET_DRIVER net_SessionLibraryDriver;
// The current table; the other transport's at start.
extern const _NET_DRIVER* net_CurrentDriver;

// The network state both drivers keep; cleared only by the program's start.
struct _NET_STATE {
  int32_t kind;            // the kind last selected (1 the session library)
  int32_t initialised;     // 1 between a successful init and the shutdown
  int32_t connection;      // 0 none, 1 IPX, 2 TCP/IP, 3 modem, 4 serial
  int32_t hosting;         // 1 after this machine created the session, 0 after a join
  int32_t player_count;    // from join and leave notices
  uint32_t received_size;  // the size of the last received message
  uint32_t received;       // counters for the network debug page
  uint32_t system_messages;
  uint32_t sent;
  _NET_SESSION* sessions;  // the session list: head, tail and count
  _NET_SESSION* sessions_tail;
  int32_t session_count;
  uint32_t send_retries;  // the busy retries of the last send
};
extern _NET_STATE net_State;

// The common session-list slots of both tables.
_NET_SESSION* net_CommonAddSession(const char* name, const uint8_t* instance_id, const uint8_t* application_id,
                                   int32_t password_required, int32_t current_players, int32_t max_players,
                                   uint32_t user1, uint32_t user2, uint32_t user3, uint32_t user4);
void net_CommonRemoveSession(_NET_SESSION* session);
void net_CommonClearSessions();
_NET_SESSION* net_CommonFindSession(const uint8_t* instance_id);
_NET_SESSION* net_CommonFindSessionByIndex(int32_t index);
void net_CommonRenumberSessions();

// The busy retry of every send: attempt until it answers other than busy, pumping the
// window messages between attempts, at most 2048 retries; then NET_SEND_BUSY. A send started
// while a retry pumps (from a window procedure) answers NET_SEND_BUSY at once.
using NET_SEND_ATTEMPT = int32_t (*)(void* context);  // 0 sent, 1 busy, else failed
int32_t net_SendWithRetry(NET_SEND_ATTEMPT attempt, void* context);
constexpr int32_t NET_RETRIES = 2048;
// Runs the pump routine once (nothing when none is set).
void net_Pump();

// The program's application identifier, which every session query, answer and join carries.
extern const uint8_t net_ApplicationId[16];

// The server-id message (8 bytes, outside the packet framing): u16 0x4001, u16 reserved, u32 the server's id.
constexpr uint16_t NET_SERVERID_TYPE = 0x4001;
constexpr uint32_t NET_SERVERID_SIZE = 8;
void net_WriteServerIdMessage(uint8_t* out, uint32_t server_id);
// True with the id when the message is a whole server-id message.
bool net_ReadServerIdMessage(const uint8_t* data, uint32_t length, uint32_t* server_id);

// The notices as the drivers raise them.
void net_RaisePlayerJoined(const _NET_JOIN_ARGS* args);
void net_RaisePlayerLeft(const _NET_JOIN_ARGS* args);
void net_RaiseServerLeft();
void net_RaiseSessionLost();
void net_RaiseSystemNotice(uint32_t value);

// Tests put their own tables in place of the two instances (null restores them).
void net_UseDriverTables(const _NET_DRIVER* directplay, const _NET_DRIVER* session_library);
