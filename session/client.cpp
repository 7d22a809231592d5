// The client's reports to the server. The client's message queues arrive with the session
// module; until then no server is connected to report a hit to.
#include "session/client.h"

void client_QueueBulletHitStatic(DCB*) {}
