// Stand-in: the cockpit art of the class and the cockpit's remap flag, until the cockpit panels module replaces them.
#pragma once
#include <cstdint>

struct _PAK_HEADER;

// The virtual cockpit's model and its glass, null while not loaded.
extern _PAK_HEADER* pit_CockpitModel;
extern _PAK_HEADER* pit_GlassModel;
// Set when the cockpit palette is selected with remap kind 2.
extern int32_t pit_SecondRemap;

// Loads and frees the current class's cockpit models (day cockpit and glass).
void pit_CockpitLoad();
void pit_CockpitFree();
// The cockpit art forgotten without being released, as a new process starts: a run that ended in a flight
// left it pointing into the memory that went with that run.
void pit_ForgetRunState();
