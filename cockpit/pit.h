// The cockpit of the player's aircraft class: its model and glass, and the cockpit's remap flag; the class's
// cockpit routines are the panels' (cockpit/panels/pit_panels.h).
#pragma once
#include <cstdint>

#include "cockpit/panels/pit_panels.h"

struct _PAK_HEADER;

// The cockpit's model (day or night) and its glass (only with the hardware renderer), null while not loaded.
extern _PAK_HEADER* pit_CockpitModel;
extern _PAK_HEADER* pit_GlassModel;
// Set when the cockpit palette is selected with remap kind 2.
extern int32_t pit_SecondRemap;

// The cockpit art forgotten without being released, as a new process starts: a run that ended in a flight
// left it pointing into the memory that went with that run.
void pit_ForgetRunState();
