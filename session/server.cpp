// Stand-in: the server's event and text queues; the server (W2-12) replaces it.
// No players are connected and nothing is queued.
#include "session/server.h"

_SERVER_EVENT_ARGS Server_EventArgs;

void Server_QueueEvent() {}
void Server_QueueText() {}
void Server_QueueDynamicModel(const _DYMOD*, uint32_t) {}
