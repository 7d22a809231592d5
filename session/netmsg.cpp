// Network messages: the local player description and the received-message log.
#include "session/netmsg.h"

#include <cstring>

#include "world/plane.h"

_NETSTUFF_MESSAGE* netmsg_ReceivedLog = nullptr;

void netmsg_ResetPlayerDescription(const _PLANE_CLASS* plane_class) {
  if (plane_class && plane_class->describe) {
    plane_class->describe(plane_class);
    return;
  }
  std::memset(&PlayerDescription, 0, sizeof(PlayerDescription));
}
