// Stand-in: the cockpit's side of the flight frame (its toggles, the tactical map, the HUD, the
// messages and the pages): the toggles stay off and nothing is drawn until the cockpit modules fill frame_Layers.
#pragma once

// Points frame_Layers at the cockpit's toggles and drawing routines.
void pit_InstallFrameLayers();
