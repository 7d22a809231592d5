// Stand-in: the cockpit's side of the flight frame: its page toggles and the tactical map stay off (set by nobody
// yet); the HUD, the status caption and the timed messages are the cockpit's own.
#pragma once

// Points frame_Layers at the cockpit's toggles and drawing routines.
void pit_InstallFrameLayers();
