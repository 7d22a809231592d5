// The session library: TCP/IP sessions, players and messages over the platform's network transport.
#pragma once
#include <cstdint>

// A session as the library takes and reports it (256 bytes).
struct PEERWIRE_SESSION {
  uint32_t size;             // 256
  uint32_t flags;            // in reports bit 3: a password is required; 7 when hosting
  uint32_t max_players;      // at most PEERWIRE_MAX_PLAYERS
  uint32_t current_players;  // in reports
  char name[128];            // NUL-terminated
  char password[64];         // NUL-terminated, empty when none
  uint8_t instance_id[16];
  uint8_t application_id[16];
  uint32_t user[4];
};
static_assert(sizeof(PEERWIRE_SESSION) == 256);

// A player: its name, and its data (native pointer, the library's own copy when reported) with the data's size.
struct PEERWIRE_PLAYER {
  char name[128];
  const void* data;
  uint32_t size;
};

constexpr uint32_t PEERWIRE_FLAG_PASSWORD = 8;
constexpr uint32_t PEERWIRE_MAX_PLAYERS = 17;
// The one size of a player's data.
constexpr uint32_t PEERWIRE_PLAYER_DATA = 1340;
// The longest game message.
constexpr uint32_t PEERWIRE_MESSAGE_MAX = 16384;
// The server port the library starts with.
constexpr uint16_t PEERWIRE_PORT = 4533;

// Results: 0 success.
enum : int32_t {
  PEERWIRE_OK = 0,
  PEERWIRE_FAILED = 1,     // not initialised, not in a session, bad argument
  PEERWIRE_NO_ANSWER = 7,  // the host was not reached or did not answer in time, or answers no such session
  PEERWIRE_PENDING = 9,    // a join waits for the connection or the host's answer: call again
  PEERWIRE_REFUSED = 15,   // the host refused the join: a wrong password or a full session
  PEERWIRE_BUSY = 16,      // a send found its connection's queue full
};

// The notices of GetMessage's stream (sender 0): u16 type at 0, u32 value at 4.
constexpr uint16_t PEERWIRE_PLAYER_JOINED = 0x1050;
constexpr uint16_t PEERWIRE_PLAYER_LEFT = 0x1051;
constexpr uint16_t PEERWIRE_SERVER_GONE = 0x1052;
constexpr uint32_t PEERWIRE_NOTICE_SIZE = 8;

// The sessions answered, one call each; the answer is the callback's own.
using PEERWIRE_ENUM_CALLBACK = void* (*)(const PEERWIRE_SESSION* session, void* context);

// Starts the transport (no socket is opened); non-zero when it cannot start.
int32_t peerwire_Init();
// Leaves any session, closes the sockets and forgets everything.
int32_t peerwire_Close();
// Prepares the host to find and join: "host[:port]", a dotted quad or a name; empty names this machine.
int32_t peerwire_InitTCPIP(const char* address);
// Sends one query to the prepared host, then reports every session answered since the last call.
int32_t peerwire_EnumSessions(const PEERWIRE_SESSION* descriptor, uint32_t timeout, PEERWIRE_ENUM_CALLBACK callback,
                              void* context, uint32_t flags);
int32_t peerwire_StopEnumSessions();
// Joins the prepared host's session with the descriptor's instance id and password: 0, 9 pending, 15 refused, or
// another failure.
int32_t peerwire_JoinSession(const PEERWIRE_SESSION* descriptor);
// Hosts a session on the server port: 0, non-zero when the port cannot be bound or the descriptor is bad.
int32_t peerwire_HostSession(const PEERWIRE_SESSION* descriptor);
int32_t peerwire_CloseSession();
// Makes this machine's player (on the host, with the server flag, the server's player); its id in *id.
int32_t peerwire_CreatePlayer(uint32_t* id, const PEERWIRE_PLAYER* player, int32_t server);
int32_t peerwire_DestroyPlayer(uint32_t id);
// The next message into the buffer, its size in *size (the buffer's capacity going in) and its sender; non-zero
// when none waits. Sender 0 marks a notice.
int32_t peerwire_GetMessage(void* buffer, uint32_t* size, uint32_t* sender);
// Sends a game message (at most PEERWIRE_MESSAGE_MAX bytes), guaranteed and in order when asked: 0, 16 busy, or 1.
int32_t peerwire_SendToServer(const void* data, uint32_t size, int32_t guaranteed);
int32_t peerwire_SendToClient(const void* data, uint32_t size, uint32_t player, int32_t guaranteed);
// A player's descriptor: 0, non-zero for a player this machine does not know.
int32_t peerwire_GetPlayerName(uint32_t player, PEERWIRE_PLAYER* descriptor);
// The server's player id: 0 when it is known.
int32_t peerwire_GetServerId(uint32_t* id);
int32_t peerwire_CancelJoin();
// The local port (ignored: a client binds an ephemeral one) and the server port.
int32_t peerwire_SetPorts(uint32_t local, uint32_t server);
int32_t peerwire_SetDynamicPortUsage(int32_t on);
// The port this machine's socket is bound to, 0 while none is open.
int32_t peerwire_GetRecvPort(uint32_t argument);
