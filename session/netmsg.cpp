// Network messages: the local player description, the received-message log and the receive of both sides.
#include "session/netmsg.h"

#include <cstring>

#include "flight/model/plane.h"
#include "session/net.h"
#include "session/net/gamemode.h"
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
  return net_CreatePlayer(name, server_flag, &PlayerDescription, PLANE_DESC_WIRE_SIZE);
}

const uint8_t* netmsg_Receive(int32_t side, uint32_t* length, uint32_t* sender) {
  uint32_t size = 0, from = 0;
  // A single-player mission has no network session: its packets travel only through Bridge.
  const uint8_t* packet = session_IsMission ? nullptr : net_Receive(&size, &from);
  if (!packet) {
    // The loopback slot of the side; the client's packet for the server, the server's for the client.
    int32_t* full = side == 0 ? &Bridge.server_full : &Bridge.client_full;
    if (*full) {
      *full = 0;
      packet = side == 0 ? Bridge.server_buffer : Bridge.client_buffer;
      size = side == 0 ? Bridge.server_length : Bridge.client_length;
      from = 0;
    }
  }
  if (length) *length = packet ? size : 0;
  if (sender) *sender = packet ? from : 0;
  return packet;
}
