// The per-tick input record and its previous-tick copy.
#include "shell/input_packet.h"

_INPUT_PACKET InputPacket;
_INPUT_PACKET InputPacketPrevious;

void input_ResetPackets() {
  InputPacket = {};
  InputPacketPrevious = {};
}
