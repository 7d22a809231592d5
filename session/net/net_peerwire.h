// The session-library driver's calls into the library, which tests replace with a library of their own.
#pragma once
#include <cstdint>

#include "session/net/peerwire.h"

// The library's operations as the driver calls them.
struct _PEERWIRE_LIBRARY {
  int32_t (*init)();
  int32_t (*close)();
  int32_t (*init_tcpip)(const char* address);
  int32_t (*enum_sessions)(const PEERWIRE_SESSION* descriptor, uint32_t timeout, PEERWIRE_ENUM_CALLBACK callback,
                           void* context, uint32_t flags);
  int32_t (*stop_enum_sessions)();
  int32_t (*join_session)(const PEERWIRE_SESSION* descriptor);
  int32_t (*host_session)(const PEERWIRE_SESSION* descriptor);
  int32_t (*close_session)();
  int32_t (*create_player)(uint32_t* id, const PEERWIRE_PLAYER* player, int32_t server);
  int32_t (*destroy_player)(uint32_t id);
  int32_t (*get_message)(void* buffer, uint32_t* size, uint32_t* sender);
  int32_t (*send_to_server)(const void* data, uint32_t size, int32_t guaranteed);
  int32_t (*send_to_client)(const void* data, uint32_t size, uint32_t player, int32_t guaranteed);
  int32_t (*get_player_name)(uint32_t player, PEERWIRE_PLAYER* descriptor);
  int32_t (*get_server_id)(uint32_t* id);
  int32_t (*cancel_join)();
  int32_t (*set_ports)(uint32_t local, uint32_t server);
  int32_t (*set_dynamic_port_usage)(int32_t on);
  int32_t (*get_recv_port)(uint32_t argument);
};

// Puts a test's library in place of the real one (null restores it).
void net_UsePeerwireLibrary(const _PEERWIRE_LIBRARY* library);

// The size of the driver's message buffer.
constexpr uint32_t NET_PEERWIRE_BUFFER = 32768;
