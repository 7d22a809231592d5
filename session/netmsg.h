// Network messages: the local player description and the received-message log.
#pragma once
#include <cstdint>

struct _PLANE_CLASS;

// A node of the received-message log, newest at the head.
struct _NETSTUFF_MESSAGE {
  _NETSTUFF_MESSAGE* older;
  _NETSTUFF_MESSAGE* newer;
  int32_t serial;
  uint16_t type;
  uint16_t size;
  const char* name;
};
// The newest entry of the log, or null.
extern _NETSTUFF_MESSAGE* netmsg_ReceivedLog;

// The class's description routine fills the local PlayerDescription; without one it is cleared.
void netmsg_ResetPlayerDescription(const _PLANE_CLASS* plane_class);
// Creates the local player in the network session with the local description: 0 created, 1 failure.
int32_t netmsg_CreateLocalPlayer(const char* name, int32_t server_flag);

// The next received packet of side 0 (the server) or 1 (the client), or null when nothing
// waits: first the network driver's (not in a single-player mission), then the loopback slot of that side in host mode,
// whose full flag it clears. The packet stays valid until the next receive on the same path; its length and sender (the
// transport's player id, 0 for the loopback) are answered.
const uint8_t* netmsg_Receive(int32_t side, uint32_t* length, uint32_t* sender);
