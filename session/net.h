// The network operations: every one forwards to the current driver table.
#pragma once
#include <cstdint>

struct _NET_SESSION;

// A TCP/IP address or a phone number: its first word points to the text.
struct _NET_ADDRESS {
  const char* text;
};
// The serial settings (20 bytes as the transport takes them): COM port, baud rate, stop bits, parity, flow control.
struct _NET_SERIAL_SETTINGS {
  uint32_t port, baud, stop_bits, parity, flow;
};

// Send results; NET_SEND_BUSY also after 2049 busy attempts.
enum : int32_t { NET_SEND_OK = 0, NET_SEND_FAILED = 1, NET_SEND_BUSY = 2 };

// Kind 1 selects the session library, any other kind the other transport. Selecting the
// other table while a driver is initialised shuts that driver down first.
void net_SelectDriver(int32_t kind);
// The kind last selected (1 the session library) and whether a driver is initialised.
int32_t net_SelectedDriver();
bool net_IsInitialised();

// 0 at once when a driver is initialised, else the driver's initialisation: 0 or 1.
int32_t net_Init();
int32_t net_Shutdown();

// The enumerated sessions.
_NET_SESSION* net_AddSession(const char* name, const uint8_t* instance_id, const uint8_t* application_id,
                             int32_t password_required, int32_t current_players, int32_t max_players, uint32_t user1,
                             uint32_t user2, uint32_t user3, uint32_t user4);
void net_RemoveSession(_NET_SESSION* session);
void net_ClearSessions();
void net_ForgetSessions();
_NET_SESSION* net_FindSession(const uint8_t* instance_id);
_NET_SESSION* net_FindSessionByIndex(int32_t index);
void net_RenumberSessions();
int32_t net_SessionCount();

// Connections: 0 prepared, non-zero on failure.
int32_t net_ConnectTcpIp(const _NET_ADDRESS* address);
int32_t net_ConnectModem(const _NET_ADDRESS* phone);
int32_t net_ConnectSerial(const _NET_SERIAL_SETTINGS* settings);
int32_t net_ConnectIpx();
int32_t net_CloseConnection();

// 0 started, 1 still connecting, -1 error.
int32_t net_StartEnumSessions();
void net_StopEnumSessions();
// 0 joined, 1 still connecting, -2 wrong password, -3 no new players, -1 any other failure.
int32_t net_JoinSession(_NET_SESSION* session, const char* password);
// -1 with no driver initialised or no session of that index (the driver is not called).
int32_t net_JoinSessionByIndex(int32_t index, const char* password);
int32_t net_HostSession(const char* name, int32_t ignored, int32_t max_players, const char* password, uint32_t user1,
                        uint32_t user2, uint32_t user3, uint32_t user4);
void net_CloseSession();
// 0 created, 1 failure.
int32_t net_CreatePlayer(const char* name, int32_t server_flag, const void* data, uint32_t size);
int32_t net_DestroyPlayer();
int32_t net_GetMessageCount();

// The next game message (valid until the next receive), or null; its length and sender
// (the transport's player id) are answered and kept as the last received.
const uint8_t* net_Receive(uint32_t* length, uint32_t* sender);
int32_t net_SendToServer(const void* data, uint32_t size);
int32_t net_SendToServerGuaranteed(const void* data, uint32_t size);
int32_t net_SendToPlayer(const void* data, uint32_t size, uint32_t player);
int32_t net_SendToPlayerGuaranteed(const void* data, uint32_t size, uint32_t player);
int32_t net_SendToAll(const void* data, uint32_t size);
const char* net_GetPlayerName(uint32_t player);
int32_t net_SetPlayerName(uint32_t player, const char* name);
// 0 when the server's id is known, -2 when not within the time, -1 with no driver initialised.
int32_t net_WaitServerId(int32_t seconds);
int32_t net_AwaitServerId();
void net_CancelJoin();
int32_t net_SetPorts(uint32_t first, uint32_t second);
int32_t net_SetDynamicPortUsage(int32_t on);
int32_t net_GetReceivePort(uint32_t argument);

// Sends the server-id message to a player (guaranteed) when a driver is initialised.
void net_AnnounceServerId(uint32_t player);

// The five notices; a null routine disables one.
struct _NET_JOIN_ARGS;
using NET_NOTICE = void (*)();
using NET_PLAYER_NOTICE = void (*)(const _NET_JOIN_ARGS* args);
using NET_VALUE_NOTICE = void (*)(uint32_t value);
void net_SetPlayerJoinedCallback(NET_PLAYER_NOTICE routine);
void net_SetPlayerLeftCallback(NET_PLAYER_NOTICE routine);
void net_SetServerLeftCallback(NET_NOTICE routine);
void net_SetSessionLostCallback(NET_NOTICE routine);
void net_SetSystemNoticeCallback(NET_VALUE_NOTICE routine);

// A player's arrival or departure as the driver hands it to the notices: the player's id, and
// the description data of a joining player with its size.
struct _NET_JOIN_ARGS {
  uint32_t last_sender;
  const void* joined_data;
  uint32_t joined_size;
};
// The sender of the last message received (0 before the first).
uint32_t net_LastSender();
extern uint32_t net_MyPlayerId;
extern uint32_t net_ServerPlayerId;

// The routine that the busy retry and the waits run to keep the window alive (the window's
// message pump, set at start-up; none runs while it is null).
void net_SetPumpRoutine(int32_t (*pump)());
