// The demo installation's models: placeholder, effects, seats and parachutes, sun and moon, the player's aircraft and
// racks.
#pragma once
#include <vector>

#include "tools/kvf_writer.h"

// Models shared with the sibling products (the common archive).
std::vector<KVFW_ENTRY> content_CommonModels();
// This product's models (the product archive): the aircraft with its part information and palette.
std::vector<KVFW_ENTRY> content_ProductModels();
