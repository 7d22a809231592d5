// The cockpit's side of the flight frame: its toggles, page table, HUD and message routines in frame_Layers.
#pragma once

// Points frame_Layers at the cockpit's toggles, its page table and its drawing routines.
void pit_InstallFrameLayers();
