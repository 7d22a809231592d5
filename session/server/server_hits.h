// The damage routine of player aircraft, kills and the self-destruction on the server.
#pragma once
#include "session/server.h"

// The damage routine of every player aircraft: reads weap_HitRecord.
void Server_AircraftHit(DCB* aircraft);
void Server_CreditKill(_PLAYER_SLOT* killer, _PLAYER_SLOT* victim);
void Server_SelfDestruct(DCB* aircraft);
// In mission mode: out of the registered list, and no object targets it any more.
void Server_UnregisterAircraft(DCB* aircraft);
