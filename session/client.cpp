// Stand-in: the client's reports to the server; the client (W2-13) replaces it.
// No server is connected to report a hit to.
#include "session/client.h"

void client_QueueBulletHitStatic(DCB*) {}
