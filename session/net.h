// Stand-in: the network driver table; the networking wave's drivers over sockets replace it.
// The network driver table: the external session library or the other transport.
#pragma once
#include <cstdint>

// Makes kind 1 (the external session library) or any other kind the current driver.
void net_SelectDriver(int32_t kind);
// Initialises the current driver: 0, or 1 when it could not be initialised.
int32_t net_Init();
void net_Shutdown();
// The driver kind selected, and whether one is initialised (tests).
int32_t net_SelectedDriver();
bool net_IsInitialised();
