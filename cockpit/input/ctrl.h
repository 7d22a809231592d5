// The frame input step of every client tick, the quit-command check, the stick's dead zone and target selection.
#pragma once
#include <cstdint>

struct DCB;

// The player's aircraft choice: 0 or 1 once chosen, -1 while a choice is pending (no control input reaches the
// aircraft). Set by the client's start-up handling and the aircraft choice page.
extern int32_t ctrl_AircraftChoice;
// The index into the level's target list; 0 at the start of a level.
extern int32_t ctrl_TargetIndex;

// The client's start of a flight: loads the map (the product file, or the defaults written to it), applies the
// CTRL fix-up when asked and installs the map. The end uninstalls and frees it.
void ctrl_FlightInputStart(bool ctrl_fixup);
void ctrl_FlightInputEnd();
// The client's key mode of every tick: 3 while the tactical map is shown, else 2 while paused, while a page is
// current or a page without the keep-keys flag was drawn in the last frame, else 1.
void ctrl_KeyModeChoose();

// Once per client tick after the key mode was chosen: rebuilds InputPacket from the map, hands the keyboard ring
// to the current page, opens a requested page and turns the look commands into view rotation.
void ctrl_FrameInput();
// The leave-game request when the aircraft's mode word has bit 1 and this tick's command is 41.
void ctrl_QuitCommandCheck();
// True when the stick is out of its dead zone: stick_x beyond +-0.2, stick_y +-0.3, rudder +-0.2 (inclusive).
bool ctrl_StickMoved();
// Makes entry ctrl_TargetIndex of the level's target list the player's target (an index past the end is 0).
void ctrl_TargetCurrent();
// In mission mode the TARGET view slot watches the new target.
void ctrl_TargetChanged(DCB* target);
