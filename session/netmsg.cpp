// Network messages: the local player description, the received-message log and the receive of both sides.
#include "session/netmsg.h"

#include <cstring>

#include "flight/model/plane.h"
#include "session/net.h"
#include "session/net/net_loop.h"
#include "shell/session_flags.h"

_NETSTUFF_MESSAGE* netmsg_ReceivedLog = nullptr;

void netmsg_ResetPlayerDescription(const _PLANE_CLASS* plane_class) {
  if (!plane_class) return;
  if (plane_class->describe) {
    plane_class->describe(plane_class);
    return;
  }
  std::memset(&PlayerDescription, 0, sizeof(PlayerDescription));
}

int32_t netmsg_CreateLocalPlayer(const char* name, int32_t server_flag) {
  // The description travels to the host in its wire form, field by field, its model pointers as 0.
  uint8_t wire[PLANE_DESC_WIRE_SIZE];
  plane_EncodeDescription(PlayerDescription, wire);
  return net_CreatePlayer(name, server_flag, wire, PLANE_DESC_WIRE_SIZE);
}

const uint8_t* netmsg_Receive(int32_t side, uint32_t* length, uint32_t* sender) {
  uint32_t size = 0, from = 0;
  // A single-player mission has no network session: its packets travel only through the loopback.
  if (const uint8_t* packet = session_IsMission ? nullptr : net_Receive(&size, &from)) {
    if (length) *length = size;
    if (sender) *sender = from;
    return packet;
  }
  // The loopback's end of the side: the client's packet for the server, the server's for the client.
  const _NET_DRIVER& loop = side == 0 ? net_LoopServerEnd : net_LoopClientEnd;
  return loop.receive(length, sender);
}
