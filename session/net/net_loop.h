// The loopback of host mode: the block both halves of one process pass their packets through, and its two ends.
#pragma once
#include <cstdint>

#include "session/net/net_driver.h"

// The loopback block: one packet each way. Zeroed when host mode starts and ends.
struct _BRIDGE {
  uint8_t* server_buffer;  // "Bridge.server_buffer", 16 KB: the client's packet for the server
  int32_t server_full;     // 1 while the server buffer holds a packet not yet received
  uint32_t server_length;  // the length of that packet
  uint8_t* client_buffer;  // "Bridge.client_buffer", 16 KB: the server's packet for the local client
  int32_t client_full;     // 1 while the client buffer holds a packet not yet received
  uint32_t client_length;  // the length of that packet
};
extern _BRIDGE Bridge;

// Opens the loopback: zeroes Bridge, then takes the server's and the client's buffer (16 KB each, zero-filled,
// in that order) from the current pool. 0, or 1 when a buffer could not be had (the server's may stand alone).
int32_t net_LoopOpen();
// Closes it: the main pool is released from the server buffer onward and Bridge is zeroed.
void net_LoopClose();

// The sends of the two ends. Each slot holds one packet: a new packet replaces one not yet taken. 0, or 1 when
// the packet is longer than a buffer or the loopback is closed (nothing changes then).
int32_t net_LoopToServer(const void* packet, uint32_t length);
int32_t net_LoopToClient(const void* packet, uint32_t length);
// The packet waiting for side 0 (the server) or 1 (the client), or null; taking it clears the slot. The packet
// stays valid until the next packet of that side is sent. Its sender is 0, the local player.
const uint8_t* net_LoopReceive(int32_t side, uint32_t* length, uint32_t* sender);

// The two ends in the network drivers' table shape. The server's end receives the client's packets and sends
// to the local player (player 0); the client's end receives the server's packets and sends to the server. Both
// list no sessions and have no players of their own; every other slot answers its failure value at once.
extern const _NET_DRIVER net_LoopServerEnd;
extern const _NET_DRIVER net_LoopClientEnd;
