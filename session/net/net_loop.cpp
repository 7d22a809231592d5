// The loopback of host mode: its block, its two slots and the two ends that send and receive through them.
#include "session/net/net_loop.h"

#include <cstring>

#include "session/net/msgtypes.h"
#include "shell/mem.h"

_BRIDGE Bridge;

namespace {

// A zero-filled 16 KB loopback buffer, or null.
uint8_t* loop_buffer(const char* label) {
  auto* block = static_cast<uint8_t*>(mem_Alloc(NET_PACKET_MAX, 4, 0, label));
  if (block) std::memset(block, 0, NET_PACKET_MAX);
  return block;
}

// One direction of the loopback: the buffer it lands in, its full flag and its length.
struct Slot {
  uint8_t* buffer;
  int32_t* full;
  uint32_t* length;
};
Slot slot_of(int32_t side) {
  if (side == 0) return {Bridge.server_buffer, &Bridge.server_full, &Bridge.server_length};
  return {Bridge.client_buffer, &Bridge.client_full, &Bridge.client_length};
}

int32_t put(Slot slot, const void* packet, uint32_t length) {
  if (!slot.buffer || !packet || length > NET_PACKET_MAX) return NET_SEND_FAILED;
  std::memcpy(slot.buffer, packet, length);
  *slot.length = length;
  *slot.full = 1;
  return NET_SEND_OK;
}

// The slots both ends share: no sessions, no transport, no players of their own.
_NET_SESSION* add_session(const char*, const uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, uint32_t, uint32_t,
                          uint32_t, uint32_t) {
  return nullptr;
}
void remove_session(_NET_SESSION*) {}
_NET_SESSION* find_session(const uint8_t*) { return nullptr; }
_NET_SESSION* find_session_by_index(int32_t) { return nullptr; }
void nothing() {}
int32_t one() { return 1; }
int32_t zero() { return 0; }
int32_t connect_address(const _NET_ADDRESS*) { return 1; }
int32_t connect_serial(const _NET_SERIAL_SETTINGS*) { return 1; }
int32_t minus_one() { return -1; }
int32_t join(_NET_SESSION*, const char*) { return -1; }
int32_t host(const char*, int32_t, int32_t, const char*, uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
int32_t create_player(const char*, int32_t, const void*, uint32_t) { return 1; }
int32_t no_send(const void*, uint32_t) { return NET_SEND_FAILED; }
int32_t no_send_to(const void*, uint32_t, uint32_t) { return NET_SEND_FAILED; }
const char* player_name(uint32_t) { return nullptr; }
int32_t set_name(uint32_t, const char*) { return 1; }
int32_t wait_id(int32_t) { return -1; }
int32_t ports(uint32_t, uint32_t) { return 1; }
int32_t dynamic_ports(int32_t) { return 1; }
int32_t receive_port(uint32_t) { return 1; }

// What each end takes: side 0 is the server's, 1 the client's; the sender is always 0, the local player.
template <int32_t Side>
int32_t waiting() {
  return *slot_of(Side).full ? 1 : 0;
}
template <int32_t Side>
const uint8_t* receive(uint32_t* length, uint32_t* sender) {
  return net_LoopReceive(Side, length, sender);
}
// Only the local player (0) is reached through the loopback.
int32_t server_send_to(const void* packet, uint32_t length, uint32_t player) {
  return player == 0 ? net_LoopToClient(packet, length) : NET_SEND_FAILED;
}

// One end: the slots both share, with its own receive and sends.
constexpr _NET_DRIVER loop_end(int32_t (*waiting_count)(), const uint8_t* (*take)(uint32_t*, uint32_t*),
                               int32_t (*to_server)(const void*, uint32_t),
                               int32_t (*to_player)(const void*, uint32_t, uint32_t),
                               int32_t (*to_all)(const void*, uint32_t)) {
  return _NET_DRIVER{
      add_session,            // 0: lists no session: null
      remove_session,         // 1: nothing
      nothing,                // 2: nothing
      find_session,           // 3: null
      find_session_by_index,  // 4: null
      nothing,                // 5: nothing
      zero,                   // 6: init: always ready, 0
      zero,                   // 7: shutdown: 0 (the game mode closes the block)
      connect_address,        // 8: TCP/IP: 1
      connect_address,        // 9: modem: 1
      connect_serial,         // 10: serial: 1
      one,                    // 11: IPX: 1
      one,                    // 12: close connection: 1 (there is none)
      minus_one,              // 13: enumerate: -1
      nothing,                // 14: stop listing: nothing
      join,                   // 15: -1
      host,                   // 16: -1
      nothing,                // 17: close session: nothing
      create_player,          // 18: 1
      zero,                   // 19: destroy player: 0
      waiting_count,          // 20: 1 while the other end's packet waits, else 0
      take,                   // 21: the other end's packet (sender 0), or null
      to_server,              // 22: to the server
      to_server,              // 23: the same, guaranteed
      to_player,              // 24: to a player
      to_player,              // 25: the same, guaranteed
      to_all,                 // 26: to all
      player_name,            // 27: null
      set_name,               // 28: 1
      wait_id,                // 29: -1
      nothing,                // 30: cancel join: nothing
      ports,                  // 31: 1
      dynamic_ports,          // 32: 1
      receive_port,           // 33: 1
  };
}

}  // namespace

int32_t net_LoopOpen() {
  Bridge = {};
  Bridge.server_buffer = loop_buffer("Bridge.server_buffer");
  Bridge.client_buffer = Bridge.server_buffer ? loop_buffer("Bridge.client_buffer") : nullptr;
  return Bridge.client_buffer ? 0 : 1;
}

void net_LoopClose() {
  if (Bridge.server_buffer) mem_ReleaseFrom(Bridge.server_buffer);
  Bridge = {};
}

int32_t net_LoopToServer(const void* packet, uint32_t length) { return put(slot_of(0), packet, length); }

int32_t net_LoopToClient(const void* packet, uint32_t length) { return put(slot_of(1), packet, length); }

const uint8_t* net_LoopReceive(int32_t side, uint32_t* length, uint32_t* sender) {
  Slot slot = slot_of(side);
  const uint8_t* packet = nullptr;
  if (*slot.full) {
    *slot.full = 0;
    packet = slot.buffer;
  }
  if (length) *length = packet ? *slot.length : 0;
  if (sender) *sender = 0;
  return packet;
}

// The server's end sends to player 0, the local player, and to all (the local player is the only one); it is the
// server, so it sends to none. The client's end sends to the server only.
const _NET_DRIVER net_LoopServerEnd = loop_end(waiting<0>, receive<0>, no_send, server_send_to, net_LoopToClient);
const _NET_DRIVER net_LoopClientEnd = loop_end(waiting<1>, receive<1>, net_LoopToServer, no_send_to, no_send);
