// The session-library driver: the driver table over the session library, its notices and its busy retry.
#include "session/net/net_peerwire.h"

#include <cstring>

#include "session/net/net_driver.h"
#include "session/net/wire.h"
#include "shell/mem.h"

namespace {

const _PEERWIRE_LIBRARY kLibrary = {
    peerwire_Init,
    peerwire_Close,
    peerwire_InitTCPIP,
    peerwire_EnumSessions,
    peerwire_StopEnumSessions,
    peerwire_JoinSession,
    peerwire_HostSession,
    peerwire_CloseSession,
    peerwire_CreatePlayer,
    peerwire_DestroyPlayer,
    peerwire_GetMessage,
    peerwire_SendToServer,
    peerwire_SendToClient,
    peerwire_GetPlayerName,
    peerwire_GetServerId,
    peerwire_CancelJoin,
    peerwire_SetPorts,
    peerwire_SetDynamicPortUsage,
    peerwire_GetRecvPort,
};

// The library in use, the message buffer ("Net Message Buffer") and the copy of the last name asked for.
struct Driver {
  const _PEERWIRE_LIBRARY* library = &kLibrary;
  uint8_t* buffer = nullptr;
  PEERWIRE_PLAYER name{};
};
Driver g_driver;

const _PEERWIRE_LIBRARY& lib() { return *g_driver.library; }
bool on() { return net_State.initialised != 0; }

// The enumeration's report: this game's sessions not yet listed join the list.
void* enum_callback(const PEERWIRE_SESSION* s, void*) {
  if (std::memcmp(s->application_id, net_ApplicationId, 16) != 0) return nullptr;
  if (net_CommonFindSession(s->instance_id)) return nullptr;
  char name[sizeof s->name + 1];
  std::memcpy(name, s->name, sizeof s->name);
  name[sizeof s->name] = 0;
  return net_AddSession(name, s->instance_id, s->application_id, (s->flags & PEERWIRE_FLAG_PASSWORD) ? 1 : 0,
                        static_cast<int32_t>(s->current_players), static_cast<int32_t>(s->max_players), s->user[0],
                        s->user[1], s->user[2], s->user[3]);
}

int32_t init() {
  // The transport must start; no socket is opened until a search, a host or a join.
  if (lib().init() != 0) return 1;
  g_driver.buffer = static_cast<uint8_t*>(mem_SysAllocLabelled(NET_PEERWIRE_BUFFER, "Net Message Buffer"));
  if (!g_driver.buffer) {
    lib().close();
    return 1;
  }
  net_State.initialised = 1;
  return 0;
}

int32_t shutdown() {
  net_CommonClearSessions();
  if (on()) lib().close();
  if (g_driver.buffer) mem_SysFree(g_driver.buffer);
  g_driver.buffer = nullptr;
  net_State.initialised = 0;
  return 0;
}

int32_t connect_tcpip(const _NET_ADDRESS* address) {
  if (!on() || !address || !address->text) return 1;
  // An address that cannot be resolved reaches the caller.
  return lib().init_tcpip(address->text) == 0 ? 0 : 1;
}

int32_t not_offered_address(const _NET_ADDRESS*) { return 1; }
int32_t not_offered_serial(const _NET_SERIAL_SETTINGS*) { return 1; }
int32_t not_offered() { return 1; }
int32_t close_connection() { return on() ? 0 : 1; }

int32_t start_enum() {
  if (!on()) return -1;
  PEERWIRE_SESSION d{};
  std::memcpy(d.application_id, net_ApplicationId, 16);
  lib().enum_sessions(&d, 0, enum_callback, nullptr, 0);
  return 0;
}

void stop_enum() {
  if (on()) lib().stop_enum_sessions();
}

int32_t join(_NET_SESSION* session, const char* password) {
  if (!on() || !session) return -1;
  lib().stop_enum_sessions();
  PEERWIRE_SESSION d{};
  d.size = sizeof d;
  std::memcpy(d.instance_id, session->instance_id, 16);
  std::memcpy(d.application_id, net_ApplicationId, 16);
  if (password) std::strncpy(d.password, password, sizeof d.password - 1);
  net_State.hosting = 0;
  switch (lib().join_session(&d)) {
    case PEERWIRE_OK: {
      uint32_t id = 0;
      if (lib().get_server_id(&id) == 0) net_ServerPlayerId = id;
      return 0;
    }
    case PEERWIRE_PENDING: return 1;
    case PEERWIRE_REFUSED: return -2;
    default: return -1;
  }
}

int32_t host(const char* name, int32_t, int32_t max_players, const char* password, uint32_t user1, uint32_t user2,
             uint32_t user3, uint32_t user4) {
  if (!on()) return -1;
  PEERWIRE_SESSION d{};
  d.size = sizeof d;
  d.flags = 7;
  d.max_players = max_players > 0 ? static_cast<uint32_t>(max_players) : 0;
  if (name) std::strncpy(d.name, name, sizeof d.name - 1);
  if (password) std::strncpy(d.password, password, sizeof d.password - 1);
  std::memcpy(d.application_id, net_ApplicationId, 16);
  d.user[0] = user1;
  d.user[1] = user2;
  d.user[2] = user3;
  d.user[3] = user4;
  // A server port already in use reaches the caller.
  if (lib().host_session(&d) != 0) return -1;
  net_State.hosting = 1;
  return 0;
}

void close_session() {
  if (on()) lib().close_session();
}

int32_t create_player(const char* name, int32_t server_flag, const void* data, uint32_t size) {
  if (!on()) return 1;
  PEERWIRE_PLAYER p{};
  if (name) std::strncpy(p.name, name, sizeof p.name - 1);
  p.data = data;
  p.size = size;
  uint32_t id = 0;
  if (lib().create_player(&id, &p, server_flag ? 1 : 0) != 0) return 1;
  net_MyPlayerId = id;
  if (server_flag) net_ServerPlayerId = id;
  return 0;
}

int32_t destroy_player() {
  if (on()) lib().destroy_player(net_MyPlayerId);
  return 0;
}

int32_t zero() { return 0; }

// A notice of the library's stream (sender 0).
void handle_notice(const uint8_t* message, uint32_t size) {
  _WIRE_READER r;
  wire_ReaderInit(&r, message, size);
  uint16_t type = wire_ReadU16(&r);
  wire_Skip(&r, 2);
  uint32_t value = wire_ReadU32(&r);
  net_State.system_messages++;
  if (r.short_read) return;
  if (type == PEERWIRE_PLAYER_JOINED) {
    PEERWIRE_PLAYER p{};
    _NET_JOIN_ARGS args{value, nullptr, 0};
    if (lib().get_player_name(value, &p) == 0) {
      args.joined_data = p.data;
      args.joined_size = p.size;
    }
    net_State.player_count++;
    net_RaisePlayerJoined(&args);
  } else if (type == PEERWIRE_PLAYER_LEFT) {
    if (!net_State.hosting) return;
    _NET_JOIN_ARGS args{value, nullptr, 0};
    net_State.player_count--;
    net_RaisePlayerLeft(&args);
  } else if (type == PEERWIRE_SERVER_GONE) {
    net_RaiseServerLeft();
  } else if (type == 0x1053) {
    net_RaiseSystemNotice(value);
  }
}

const uint8_t* receive(uint32_t* length, uint32_t* sender) {
  if (!on() || !g_driver.buffer) return nullptr;
  // Bounded: every notice handled is one taken from the library's stream.
  for (int32_t i = 0; i < 4096; ++i) {
    uint32_t size = NET_PEERWIRE_BUFFER, from = 0;
    if (lib().get_message(g_driver.buffer, &size, &from) != 0) return nullptr;
    if (size > NET_PEERWIRE_BUFFER) return nullptr;
    if (from != 0) {
      *length = size;
      *sender = from;
      return g_driver.buffer;
    }
    handle_notice(g_driver.buffer, size);
  }
  return nullptr;
}

// One send through the library, as the busy retry attempts it.
struct Send {
  const void* data;
  uint32_t size;
  uint32_t player;
  int32_t guaranteed;
  bool to_server;
};
int32_t attempt(void* context) {
  const Send& s = *static_cast<const Send*>(context);
  int32_t result = s.to_server ? lib().send_to_server(s.data, s.size, s.guaranteed)
                               : lib().send_to_client(s.data, s.size, s.player, s.guaranteed);
  if (result == PEERWIRE_OK) return 0;
  return result == PEERWIRE_BUSY ? 1 : 2;
}

int32_t send_to_server(const void* data, uint32_t size) {
  if (!on()) return NET_SEND_FAILED;
  Send s{data, size, 0, 0, true};
  return net_SendWithRetry(attempt, &s);
}
int32_t send_to_server_guaranteed(const void* data, uint32_t size) {
  if (!on()) return NET_SEND_FAILED;
  Send s{data, size, 0, 1, true};
  return net_SendWithRetry(attempt, &s);
}
int32_t send_to_player(const void* data, uint32_t size, uint32_t player) {
  if (!on()) return NET_SEND_FAILED;
  Send s{data, size, player, 0, false};
  return net_SendWithRetry(attempt, &s);
}
int32_t send_to_player_guaranteed(const void* data, uint32_t size, uint32_t player) {
  if (!on()) return NET_SEND_FAILED;
  Send s{data, size, player, 1, false};
  return net_SendWithRetry(attempt, &s);
}

int32_t send_to_all(const void*, uint32_t) { return net_State.initialised; }
int32_t set_player_name(uint32_t, const char*) { return net_State.initialised; }

const char* player_name(uint32_t player) {
  if (!on()) return nullptr;
  PEERWIRE_PLAYER p{};
  if (lib().get_player_name(player, &p) != 0) return nullptr;
  std::memcpy(g_driver.name.name, p.name, sizeof p.name);
  g_driver.name.name[sizeof p.name - 1] = 0;
  return g_driver.name.name;
}

int32_t wait_server_id(int32_t) {
  if (!on()) return -1;
  uint32_t id = 0;
  if (lib().get_server_id(&id) != 0) return -2;
  net_ServerPlayerId = id;
  return 0;
}

void cancel_join() {
  if (on()) lib().cancel_join();
}

int32_t set_ports(uint32_t first, uint32_t second) { return lib().set_ports(second, first) == 0 ? 0 : 1; }
int32_t dynamic_ports(int32_t on_flag) { return lib().set_dynamic_port_usage(on_flag) == 0 ? 0 : 1; }
// The port this machine's socket is bound to (0 while none is open).
int32_t receive_port(uint32_t argument) { return lib().get_recv_port(argument); }

}  // namespace

void net_UsePeerwireLibrary(const _PEERWIRE_LIBRARY* library) { g_driver.library = library ? library : &kLibrary; }

const _NET_DRIVER net_SessionLibraryDriver = {
    net_CommonAddSession,          // 0: add an enumerated session
    net_CommonRemoveSession,       // 1: remove one session
    net_CommonClearSessions,       // 2: empty the list
    net_CommonFindSession,         // 3: find by instance identifier
    net_CommonFindSessionByIndex,  // 4: find by index
    net_CommonRenumberSessions,    // 5: renumber
    init,                          // 6: the library and the message buffer: 0, or 1
    shutdown,                      // 7: empties the list, closes the library: 0
    connect_tcpip,                 // 8: the library's TCP/IP: 0, or 1 when the address is not found
    not_offered_address,           // 9: modem: not offered, 1
    not_offered_serial,            // 10: serial: not offered, 1
    not_offered,                   // 11: IPX: not offered, 1
    close_connection,              // 12: 0; TCP/IP stays prepared (1 when not initialised)
    start_enum,                    // 13: one query, the answers since the last: 0
    stop_enum,                     // 14: the library stops
    join,                          // 15: 0, 1 pending, -2 refused, -1
    host,                          // 16: 0, or -1 when the server port is taken
    close_session,                 // 17: the library closes the session
    create_player,                 // 18: 0, or 1
    destroy_player,                // 19: 0
    zero,                          // 20: message count: 0
    receive,                       // 21: the next game message; notices handled inside
    send_to_server,                // 22: 0, 2 busy, 1
    send_to_server_guaranteed,     // 23: the same on the ordered channel
    send_to_player,                // 24: 0, 2 busy, 1
    send_to_player_guaranteed,     // 25: the same on the ordered channel
    send_to_all,                   // 26: the initialised flag
    player_name,                   // 27: a static copy of the name, or null
    set_player_name,               // 28: the initialised flag
    wait_server_id,                // 29: asks once: 0, or -2
    cancel_join,                   // 30: the library cancels
    set_ports,                     // 31: the library's ports, swapped: 0, or 1
    dynamic_ports,                 // 32: 0, or 1
    receive_port,                  // 33: the port bound
};
