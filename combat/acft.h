// The built-in aircraft types (VRX, ZEPHR, TLX) and the ZEPHR class: their records, the class's description
// routine and the types' multiplayer loadout routines.
#pragma once

#include "flight/model/plane.h"

extern _PLANE_TYPE acft_TypeVrx;
extern _PLANE_TYPE acft_TypeZephr;
extern _PLANE_TYPE acft_TypeTlx;
extern _PLANE_CLASS acft_ClassZephr;

// Points the registries' built-in lists at these records (before plane_RegistryInit).
void acft_InstallBuiltIns();

// Fills the local PlayerDescription for the default-loadout choice of the command line.
void acft_ZephrDescribe(const _PLANE_CLASS* plane_class);
// The same for a given choice (0 empty, 1, 2) into a given description.
void acft_ZephrDescribeChoice(_PLAYER_DESCRIPTION* description, int32_t choice);

// Fills the flight model's hook records (fm_Hooks, player_Hooks, both cleared first) with the ordnance manager, the
// stores' fuel, the weapon types' hit counts, the mission result and the decoy release; start-up adds the client's
// notices and the cockpit's routines after it.
void acft_InstallFlightHooks();
