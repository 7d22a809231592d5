// The network operations over the current driver table, the session list, the callbacks and the server-id message.
#include <cstring>

#include "session/net/net_driver.h"
#include "session/net/wire.h"
#include "shell/mem.h"

// Forwards network calls from the game to whichever driver table net_CurrentDriver points at, and
// gives both tables a common session list and busy retry. Selection comes first, then net_Init,
// because joining, hosting, sending and receiving fail at once while net_State.initialised is 0.
// Events flow the other way: a driver calls a net_Raise routine, which passes the notice to the
// callback held in g_links. The session list lives in net_State, so it is reached through the
// table's slots but belongs to neither driver.
const _NET_DRIVER* net_CurrentDriver = &net_DirectPlayDriver;
_NET_STATE net_State;
uint32_t net_MyPlayerId = 0;
uint32_t net_ServerPlayerId = 0;
const uint8_t net_ApplicationId[16] = {0x5a, 0x45, 0x50, 0x48, 0x52, 0x2d, 0x43, 0x4f,
                                       0x52, 0x56, 0x45, 0x58, 0x9e, 0x31, 0xc4, 0x07};

namespace {

// The two tables that selection chooses between (the instances, or a test's), and the
// routines set at start-up; kept for the whole run.
struct NetLinks {
  // These two pointers can be swapped by net_UseDriverTables, which is why selection reads them
  // here and not the instances directly.
  const _NET_DRIVER* directplay = &net_DirectPlayDriver;
  const _NET_DRIVER* session_library = &net_SessionLibraryDriver;
  // A null routine is legal for the pump and for each notice below; the callers test before
  // calling.
  int32_t (*pump)() = nullptr;
  NET_PLAYER_NOTICE player_joined = nullptr;
  NET_PLAYER_NOTICE player_left = nullptr;
  NET_NOTICE server_left = nullptr;
  NET_NOTICE session_lost = nullptr;
  NET_VALUE_NOTICE system_notice = nullptr;
};
NetLinks g_links;

// The sender of the last message received, or the player that last joined or left; kept for the run.
uint32_t g_last_sender = 0;

// Set while a busy retry pumps the window messages.
bool g_retrying = false;

// Only kind 1 picks the session library; 0, 2 or a negative kind all land on the other table.
const _NET_DRIVER* table_for(int32_t kind) { return kind == 1 ? g_links.session_library : g_links.directplay; }
const _NET_DRIVER& d() { return *net_CurrentDriver; }
// The flag belongs to the drivers: nothing here sets it to 1, so a table whose init succeeds must
// do so or the guarded calls keep failing.
bool on() { return net_State.initialised != 0; }

}  // namespace

// The shutdown has to run before the pointer moves, since net_Shutdown goes through
// net_CurrentDriver and would otherwise reach the new table. Selecting the table already in use
// leaves a running driver alone. The new driver is not initialised here; the caller follows with
// net_Init.
void net_SelectDriver(int32_t kind) {
  const _NET_DRIVER* table = table_for(kind);
  if (table != net_CurrentDriver && on()) net_Shutdown();
  net_CurrentDriver = table;
  net_State.kind = kind;
}

int32_t net_SelectedDriver() { return net_State.kind; }
bool net_IsInitialised() { return on(); }

// A repeated call answers 0 without entering the driver again, so its init never runs twice
// without a shutdown between.
int32_t net_Init() {
  if (on()) return 0;
  return d().init();
}

int32_t net_Shutdown() { return d().shutdown(); }

_NET_SESSION* net_AddSession(const char* name, const uint8_t* instance_id, const uint8_t* application_id,
                             int32_t password_required, int32_t current_players, int32_t max_players, uint32_t user1,
                             uint32_t user2, uint32_t user3, uint32_t user4) {
  return d().add_session(name, instance_id, application_id, password_required, current_players, max_players, user1,
                         user2, user3, user4);
}
void net_RemoveSession(_NET_SESSION* session) { d().remove_session(session); }
void net_ClearSessions() { d().clear_sessions(); }
void net_ForgetSessions() { d().clear_sessions(); }
_NET_SESSION* net_FindSession(const uint8_t* instance_id) { return d().find_session(instance_id); }
_NET_SESSION* net_FindSessionByIndex(int32_t index) { return d().find_session_by_index(index); }
void net_RenumberSessions() { d().renumber_sessions(); }
// Read straight from the shared state, not through a slot, so a table that keeps its own list
// would not be counted here.
int32_t net_SessionCount() { return net_State.session_count; }

int32_t net_ConnectTcpIp(const _NET_ADDRESS* address) { return d().connect_tcpip(address); }
int32_t net_ConnectModem(const _NET_ADDRESS* phone) { return d().connect_modem(phone); }
int32_t net_ConnectSerial(const _NET_SERIAL_SETTINGS* settings) { return d().connect_serial(settings); }
int32_t net_ConnectIpx() { return d().connect_ipx(); }
int32_t net_CloseConnection() { return d().close_connection(); }
int32_t net_StartEnumSessions() { return d().start_enum_sessions(); }
void net_StopEnumSessions() { d().stop_enum_sessions(); }

// The operations that reach a transport answer their failure at once while no driver is
// initialised, whatever the table would answer.
int32_t net_JoinSession(_NET_SESSION* session, const char* password) {
  if (!on() || !session) return -1;
  return d().join_session(session, password);
}

// The index is the position after the last renumbering, so it must come from the list as it stands
// now: any add or remove in between can make it name another session.
int32_t net_JoinSessionByIndex(int32_t index, const char* password) {
  if (!on()) return -1;
  _NET_SESSION* session = net_FindSessionByIndex(index);
  if (!session) return -1;
  return net_JoinSession(session, password);
}

int32_t net_HostSession(const char* name, int32_t ignored, int32_t max_players, const char* password, uint32_t user1,
                        uint32_t user2, uint32_t user3, uint32_t user4) {
  if (!on()) return -1;
  return d().host_session(name, ignored, max_players, password, user1, user2, user3, user4);
}

void net_CloseSession() { d().close_session(); }

// Failure is 1 here, not the -1 of join and host, so callers should test for non-zero.
int32_t net_CreatePlayer(const char* name, int32_t server_flag, const void* data, uint32_t size) {
  if (!on()) return 1;
  return d().create_player(name, server_flag, data, size);
}

int32_t net_DestroyPlayer() { return d().destroy_player(); }
int32_t net_GetMessageCount() { return d().get_message_count(); }

// The driver gets local variables, so callers may pass null for either result. With no message
// both results become 0, while the remembered sender and received_size keep the values of the last
// real message.
const uint8_t* net_Receive(uint32_t* length, uint32_t* sender) {
  uint32_t size = 0, from = 0;
  const uint8_t* message = on() ? d().receive(&size, &from) : nullptr;
  if (message) {
    net_State.received_size = size;
    g_last_sender = from;
    net_State.received++;
  }
  if (length) *length = message ? size : 0;
  if (sender) *sender = message ? from : 0;
  return message;
}

int32_t net_SendToServer(const void* data, uint32_t size) {
  return on() ? d().send_to_server(data, size) : NET_SEND_FAILED;
}
int32_t net_SendToServerGuaranteed(const void* data, uint32_t size) {
  return on() ? d().send_to_server_guaranteed(data, size) : NET_SEND_FAILED;
}
int32_t net_SendToPlayer(const void* data, uint32_t size, uint32_t player) {
  return on() ? d().send_to_player(data, size, player) : NET_SEND_FAILED;
}
int32_t net_SendToPlayerGuaranteed(const void* data, uint32_t size, uint32_t player) {
  return on() ? d().send_to_player_guaranteed(data, size, player) : NET_SEND_FAILED;
}
int32_t net_SendToAll(const void* data, uint32_t size) { return on() ? d().send_to_all(data, size) : NET_SEND_FAILED; }

const char* net_GetPlayerName(uint32_t player) { return d().get_player_name(player); }
int32_t net_SetPlayerName(uint32_t player, const char* name) { return d().set_player_name(player, name); }

int32_t net_WaitServerId(int32_t seconds) {
  if (!on()) return -1;
  return d().wait_server_id(seconds);
}

int32_t net_AwaitServerId() { return net_WaitServerId(5); }
void net_CancelJoin() { d().cancel_join(); }
int32_t net_SetPorts(uint32_t first, uint32_t second) { return d().set_ports(first, second); }
int32_t net_SetDynamicPortUsage(int32_t on_flag) { return d().set_dynamic_port_usage(on_flag); }
int32_t net_GetReceivePort(uint32_t argument) { return d().get_receive_port(argument); }

// Sends the current net_ServerPlayerId, so that must be set beforehand; the player argument is the
// recipient, not the id announced. The send result is dropped.
void net_AnnounceServerId(uint32_t player) {
  if (!on()) return;
  uint8_t message[NET_SERVERID_SIZE];
  net_WriteServerIdMessage(message, net_ServerPlayerId);
  net_SendToPlayerGuaranteed(message, sizeof(message), player);
}

// The buffer must hold NET_SERVERID_SIZE bytes: 2 for the type, 2 written as zero and 4 for the id
// make the 8.
void net_WriteServerIdMessage(uint8_t* out, uint32_t server_id) {
  _WIRE_WRITER w;
  wire_WriterInit(&w, out, NET_SERVERID_SIZE);
  wire_PutU16(&w, NET_SERVERID_TYPE);
  wire_PutU16(&w, 0);
  wire_PutU32(&w, server_id);
}

// Bytes after the eighth are ignored, so a longer message with the right type still passes. The
// short-read flag is tested after the last read and before the result is stored, which leaves
// *server_id untouched on every false return.
bool net_ReadServerIdMessage(const uint8_t* data, uint32_t length, uint32_t* server_id) {
  _WIRE_READER r;
  wire_ReaderInit(&r, data, length);
  if (wire_ReadU16(&r) != NET_SERVERID_TYPE) return false;
  wire_Skip(&r, 2);
  uint32_t id = wire_ReadU32(&r);
  if (r.short_read) return false;
  *server_id = id;
  return true;
}

void net_SetPlayerJoinedCallback(NET_PLAYER_NOTICE routine) { g_links.player_joined = routine; }
void net_SetPlayerLeftCallback(NET_PLAYER_NOTICE routine) { g_links.player_left = routine; }
void net_SetServerLeftCallback(NET_NOTICE routine) { g_links.server_left = routine; }
void net_SetSessionLostCallback(NET_NOTICE routine) { g_links.session_lost = routine; }
void net_SetSystemNoticeCallback(NET_VALUE_NOTICE routine) { g_links.system_notice = routine; }

// The sender is recorded before the callback runs, so the routine can already ask net_LastSender
// who joined. It is recorded even with no callback set, and args must not be null.
void net_RaisePlayerJoined(const _NET_JOIN_ARGS* args) {
  g_last_sender = args->last_sender;
  if (g_links.player_joined) g_links.player_joined(args);
}
void net_RaisePlayerLeft(const _NET_JOIN_ARGS* args) {
  g_last_sender = args->last_sender;
  if (g_links.player_left) g_links.player_left(args);
}

uint32_t net_LastSender() { return g_last_sender; }
void net_RaiseServerLeft() {
  if (g_links.server_left) g_links.server_left();
}
void net_RaiseSessionLost() {
  if (g_links.session_lost) g_links.session_lost();
}
void net_RaiseSystemNotice(uint32_t value) {
  if (g_links.system_notice) g_links.system_notice(value);
}

void net_SetPumpRoutine(int32_t (*pump)()) { g_links.pump = pump; }

void net_Pump() {
  if (g_links.pump) g_links.pump();
}

// Translates the attempt's codes (0 sent, 1 busy, else failed) into the NET_SEND values, which
// number busy and failed differently, so an attempt's result must not be returned unchanged.
// Example: busy, busy, sent means two pumps, send_retries 2 and sent raised by one. If every
// attempt is busy, the first try and 2048 retries make 2049 calls.
int32_t net_SendWithRetry(NET_SEND_ATTEMPT attempt, void* context) {
  // A window procedure that sends while the pump below runs would nest retries without end.
  if (g_retrying) return NET_SEND_BUSY;
  int32_t result = attempt(context);
  // Reset for each send that gets this far; a nested send refused above leaves the outer send's
  // count intact.
  net_State.send_retries = 0;
  for (int32_t retry = 0; result == 1 && retry < NET_RETRIES; ++retry) {
    // Raised just around the pump, the one place where a window procedure can start another send.
    g_retrying = true;
    net_Pump();
    g_retrying = false;
    result = attempt(context);
    net_State.send_retries++;
  }
  if (result == 1) return NET_SEND_BUSY;
  if (result == 0) net_State.sent++;
  return result == 0 ? NET_SEND_OK : NET_SEND_FAILED;
}

// The list is emptied before net_State is reset, because the reset drops the head pointer and the
// records would then never be freed. No driver's shutdown is called. The callbacks and the pump
// are outside net_State and survive, and the current table matches the cleared kind 0.
void net_UseDriverTables(const _NET_DRIVER* directplay, const _NET_DRIVER* session_library) {
  g_links.directplay = directplay ? directplay : &net_DirectPlayDriver;
  g_links.session_library = session_library ? session_library : &net_SessionLibraryDriver;
  net_CommonClearSessions();
  net_State = {};
  net_CurrentDriver = g_links.directplay;
}

// Record and name share one block, so a single free releases both and the name pointer dies with
// the record. Duplicates are not looked for: adding the same instance twice gives two entries.
_NET_SESSION* net_CommonAddSession(const char* name, const uint8_t* instance_id, const uint8_t* application_id,
                                   int32_t password_required, int32_t current_players, int32_t max_players,
                                   uint32_t user1, uint32_t user2, uint32_t user3, uint32_t user4) {
  size_t name_length = name ? std::strlen(name) : 0;
  // Bounds the name so that the size below cannot wrap in 32 bits; 65535 characters are accepted,
  // 65536 are refused.
  if (name_length > 0xffff) return nullptr;
  // The extra byte is the terminator: a name "abc" takes the record size plus 4.
  uint32_t size = static_cast<uint32_t>(sizeof(_NET_SESSION) + name_length + 1);
  auto* block = static_cast<uint8_t*>(mem_SysAllocLabelled(size, "Net Session Buffer"));
  if (!block) return nullptr;
  // The zero fill supplies the name's terminator, the null next link of a tail record and zeros
  // for an identifier that was not given; a null name becomes an empty string.
  std::memset(block, 0, size);
  auto* s = reinterpret_cast<_NET_SESSION*>(block);
  char* text = reinterpret_cast<char*>(block + sizeof(_NET_SESSION));
  if (name_length) std::memcpy(text, name, name_length);
  s->name = text;
  if (instance_id) std::memcpy(s->instance_id, instance_id, 16);
  if (application_id) std::memcpy(s->application_id, application_id, 16);
  s->password_required = password_required;
  s->current_players = current_players;
  s->max_players = max_players;
  s->user[0] = user1;
  s->user[1] = user2;
  s->user[2] = user3;
  s->user[3] = user4;
  // Appending at the tail keeps the order of arrival, so existing sessions keep their indexes when
  // one is added.
  s->previous = net_State.sessions_tail;
  if (net_State.sessions_tail)
    net_State.sessions_tail->next = s;
  else
    net_State.sessions = s;
  net_State.sessions_tail = s;
  net_State.session_count++;
  net_CommonRenumberSessions();
  return s;
}

// The session must be in the list, as its links are followed and the count lowered without a
// check. Later entries move down one: removing index 1 of 0, 1, 2 leaves the old 2 as 1.
void net_CommonRemoveSession(_NET_SESSION* session) {
  if (!session) return;
  // A missing neighbour means the record is the head or the tail, so that end of the list moves
  // instead; removing the sole record sets both to null.
  if (session->previous)
    session->previous->next = session->next;
  else
    net_State.sessions = session->next;
  if (session->next)
    session->next->previous = session->previous;
  else
    net_State.sessions_tail = session->previous;
  net_State.session_count--;
  mem_SysFree(session);
  net_CommonRenumberSessions();
}

// Each removal advances the head, so the loop ends when the list is empty, and pointers to
// sessions held elsewhere are then dead.
void net_CommonClearSessions() {
  while (net_State.sessions) net_CommonRemoveSession(net_State.sessions);
}

// With duplicate identifiers the earliest added wins.
_NET_SESSION* net_CommonFindSession(const uint8_t* instance_id) {
  if (!instance_id) return nullptr;
  for (_NET_SESSION* s = net_State.sessions; s; s = s->next)
    if (std::memcmp(s->instance_id, instance_id, 16) == 0) return s;
  return nullptr;
}

// Compares the stored index, so it relies on every change to the list being followed by a
// renumbering; a negative index or one past the end gives null.
_NET_SESSION* net_CommonFindSessionByIndex(int32_t index) {
  for (_NET_SESSION* s = net_State.sessions; s; s = s->next)
    if (s->index == index) return s;
  return nullptr;
}

void net_CommonRenumberSessions() {
  int32_t i = 0;
  for (_NET_SESSION* s = net_State.sessions; s; s = s->next) s->index = i++;
}
