// Stand-in: the HUD glass's panel quad, until the hot-spot file's glass panel replaces it.
#pragma once
#include <cstdint>

#include "graphics/draw.h"

// The HUD glass on the screen (1/128 pixel): top-left, top-right, bottom-left, bottom-right, as the camera sees it
// from the pilot's eye in the player's aircraft; left as it is without an aircraft.
void pit_PanelQuadDraw(_WARP_POINT quad[4]);
