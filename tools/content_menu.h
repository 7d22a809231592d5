// The demo's menu files: the menu file "zephr.mnu", its text table "VRXMENU.BIN", the menu pictures and
// the menu font sheets, all in the product archive.
#pragma once
#include <string>
#include <vector>

#include "tools/kvf_writer.h"
#include "tools/mnu_writer.h"

// The demo's menu file as records (the screens add their windows as they are built).
MNUW_FILE content_DemoMenu();
// Adds the menu files to the archive's entries; false with the reason.
bool content_AddMenuFiles(std::vector<KVFW_ENTRY>* entries, std::string* error);
// The windows, buttons and texts of the main menu and the loading screen.
void content_MenuStartScreens(MNUW_FILE* file);
// Their pictures: the main menu's background (the splash) and the loading picture.
std::vector<KVFW_ENTRY> content_MenuStartPictures();
// The quick-mission screen and the briefing, and the briefing's map thumbnails.
void content_MenuMissionScreens(MNUW_FILE* file);
std::vector<KVFW_ENTRY> content_MenuMissionPictures();
// The options screen: its pages, the remapping page, the question box and the 3-D card dialog.
void content_MenuOptionScreens(MNUW_FILE* file);
