// Stand-in: the DirectPlay driver table, which never initialises; the networking work replaces it.
#include "session/net/net_driver.h"

namespace {

// Every slot answers as the driver does while it is not initialised.
int32_t init() { return 1; }
int32_t shutdown() {
  net_CommonClearSessions();
  net_State.initialised = 0;
  return 0;
}
int32_t connect_address(const _NET_ADDRESS*) { return 1; }
int32_t connect_serial(const _NET_SERIAL_SETTINGS*) { return 1; }
int32_t connect_ipx() { return 1; }
int32_t close_connection() { return 1; }
int32_t start_enum() { return -1; }
void nothing() {}
int32_t join(_NET_SESSION*, const char*) { return -1; }
int32_t host(const char*, int32_t, int32_t, const char*, uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
int32_t create_player(const char*, int32_t, const void*, uint32_t) { return 1; }
int32_t zero() { return 0; }
const uint8_t* receive(uint32_t*, uint32_t*) { return nullptr; }
int32_t send(const void*, uint32_t) { return NET_SEND_FAILED; }
int32_t send_to(const void*, uint32_t, uint32_t) { return NET_SEND_FAILED; }
const char* player_name(uint32_t) { return nullptr; }
int32_t set_name(uint32_t, const char*) { return 0; }
int32_t wait_id(int32_t) { return -1; }
int32_t ports(uint32_t, uint32_t) { return 0; }
int32_t dynamic_ports(int32_t) { return 0; }
int32_t receive_port(uint32_t) { return 0; }

}  // namespace

const _NET_DRIVER net_DirectPlayDriver = {
    net_CommonAddSession,          // 0: add an enumerated session
    net_CommonRemoveSession,       // 1: remove one session
    net_CommonClearSessions,       // 2: empty the list
    net_CommonFindSession,         // 3: find by instance identifier
    net_CommonFindSessionByIndex,  // 4: find by index
    net_CommonRenumberSessions,    // 5: renumber
    init,                          // 6: no transport: 1
    shutdown,                      // 7: empties the session list: 0
    connect_address,               // 8: TCP/IP: 1
    connect_address,               // 9: modem: 1
    connect_serial,                // 10: serial: 1
    connect_ipx,                   // 11: IPX: 1
    close_connection,              // 12: 1 (not initialised)
    start_enum,                    // 13: -1
    nothing,                       // 14: stop listing: nothing
    join,                          // 15: -1
    host,                          // 16: -1
    nothing,                       // 17: close session: nothing
    create_player,                 // 18: 1
    zero,                          // 19: destroy player: 0
    zero,                          // 20: message count: 0
    receive,                       // 21: null
    send,                          // 22: 1
    send,                          // 23: 1
    send_to,                       // 24: 1
    send_to,                       // 25: 1
    send,                          // 26: send to all: 1
    player_name,                   // 27: null
    set_name,                      // 28: 0
    wait_id,                       // 29: -1
    nothing,                       // 30: cancel join: nothing
    ports,                         // 31: 0
    dynamic_ports,                 // 32: 0
    receive_port,                  // 33: 0
};
