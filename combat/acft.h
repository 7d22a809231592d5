// The built-in aircraft types (VRX, ZEPHR, TLX) and the ZEPHR class: their records, the class's description
// routine and the types' multiplayer loadout routines.
#pragma once

#include "flight/model/fm.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"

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

// The combat layer's routines for the flight model (fm_Hooks): the ordnance manager, the stores' fuel and the weapon
// types' hit counts; the client's notices and the cockpit's slots are the wiring's.
_FM_HOOKS acft_FlightModelHooks();
// The combat layer's routines for the player's aircraft (player_Hooks): the mission's result, the automatic decoys
// and the career ejection count.
_PLAYER_HOOKS acft_PlayerHooks();
