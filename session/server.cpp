// The server's event queues. The server's message code arrives with the session module;
// until then no players are connected and nothing is queued.
#include "session/server.h"

_SERVER_EVENT_ARGS Server_EventArgs;

void Server_QueueEvent() {}
void Server_QueueText() {}
