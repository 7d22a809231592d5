// Stand-in: the client's reports to the server; the client (W2-13) replaces it.
// The client's reports to the server that the object code installs.
#pragma once

struct DCB;

// The damage routine of the client's static objects: the hit goes to the server
// (MSG_BULLETHIT_ST) instead of being applied here.
void client_QueueBulletHitStatic(DCB* object);
