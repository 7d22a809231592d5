// What every flight of the demo installation needs beyond the terrain: the game text table, the first quick
// mission, the cockpit and glass models with their camera points, the chute shapes, the cockpit cursors and the
// loading picture.
#pragma once
#include <string>
#include <vector>

#include "tools/bmp_writer.h"
#include "tools/kvf_writer.h"

// The quick mission "z29m1.orf" with its texts "Z29M1.TXT", and the campaign's presence file "zcamp29.bin".
bool content_AddQuickMissions(std::vector<KVFW_ENTRY>* entries, std::string* error);
// A mission file of the player's own and its texts ("usermis.orf", "USERMIS.TXT"), loose in the program
// folder for the open-file dialog.
bool content_AddUserMission(std::vector<KVFW_ENTRY>* entries, std::string* error);
// The cockpit models "zphvrtc.pak", "zphvrtcn.pak", "zphglass.pak" with part information naming the camera
// points, the chute shapes "zeppar_x.pak" and "zeppar_1.pak" to "zeppar_8.pak", the tower and hangar, and the
// cursor pictures "VCURSOR1.PCX" to "VCURSOR3.PCX".
std::vector<KVFW_ENTRY> content_FlightModels();
// The product's loading picture "ZEPHR_SB.BMP" (smaller than the smallest flight screen).
BMPW_PICTURE art_LoadingPicture();
// The camera point names of the cockpit models, in the order of their point numbers (1 up).
const std::vector<std::string>& content_CockpitCameraNames();
