// One running instance per user: a lock and a local socket in the user's runtime folder.
#pragma once
#include <cstdint>

// Takes an instance slot for the named program and listens for raise requests.
// Answers the slot's number (1 for the first instance running, 2 for the second...),
// or 0 when no slot could be taken.
int32_t plat_InstanceRegister(const char* name);
// How many instances of the program run now (this one included once registered).
int32_t plat_InstanceCount(const char* name);
// Asks a running instance to restore its window and come to the front; true when
// one answered.
bool plat_InstanceRaiseRunning(const char* name);
// Gives up this instance's slot.
void plat_InstanceRelease();
// The window that a raise request restores and brings to the front.
struct PLAT_WINDOW;
void plat_InstanceSetRaiseTarget(PLAT_WINDOW* window);
