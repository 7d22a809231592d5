// The hardware renderer plug-in: its flags and control slot.
#pragma once
#include <cstdint>

// 1 when the plug-in was bound at start-up.
extern int32_t hw3d_Available;
// 1 while the plug-in's rendering is open.
extern int32_t hw3d_Active;

// The plug-in's control slot (board output on and off, statistics, capabilities).
int32_t hw3d_Control(int32_t code);
