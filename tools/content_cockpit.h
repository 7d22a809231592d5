// The demo's cockpit art: the panel pictures embedded in the day and night cockpits, the loose gauge pictures,
// shade maps and glass pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kvf_writer.h"
#include "tools/pak_writer.h"

// The instrument faces of the panel table under their embedded names and sizes (night: the night set).
std::vector<PAKW_PICTURE> content_CockpitPanelPictures(bool night);
// A panel's embedded picture name (empty for a panel without its own).
std::string content_CockpitPanelName(int32_t panel, bool night);
// The gauge pictures and shade maps at the sizes the gauge records read, the glass reflection and the glass.
std::vector<KVFW_ENTRY> content_CockpitGaugeArt();
