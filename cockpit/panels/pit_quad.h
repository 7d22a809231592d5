// Stand-in: the HUD glass's panel quad and the HUD picture as a drawing target; the cockpit panels replace it.
// The HUD glass's quad on the screen, the HUD picture as the drawing target, and the glass layer's switch.
#pragma once
#include <cstdint>

#include "graphics/draw.h"

// 1 while the HUD-glass layer draws on the glass; the HUD clears it when the view turns away.
extern int32_t pit_GlassLayerActive;
// The HUD glass on the screen (1/128 pixel): top-left, top-right, bottom-left, bottom-right, as the camera sees it
// from the pilot's eye in the player's aircraft; left as it is without an aircraft.
void pit_PanelQuadDraw(_WARP_POINT quad[4]);
// Makes the panel's picture the drawing target; panel 14 is the HUD's 256 x 256 picture.
void pit_ViewArtSelect(int32_t panel);
