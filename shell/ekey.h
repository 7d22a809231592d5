// Keyboard device: key states, lock keys, per-tick presses and releases, key watchdogs.
#pragma once
#include <cstdint>

// Per virtual key (low byte): down while held; pressed on a key down that is not an
// auto-repeat and released on a key up, both during the current tick only.
struct _EKEY_STATE {
  int32_t down[256];
  int32_t pressed[256];
  int32_t released[256];
};
extern _EKEY_STATE ekey_State;

// The lock keys: 1 while the key is held or its state is on.
struct _EKEY_LOCKS {
  int32_t caps;
  int32_t num;
  int32_t scroll;
};
extern _EKEY_LOCKS ekey_Locks;

// A keyboard watchdog: called with (virtual key, 1 down or 0 up) on every key change.
typedef void (*EKEY_WATCHDOG_ROUTINE)(uint32_t vk, int32_t down);
struct _EKEY_WATCHDOG {
  _EKEY_WATCHDOG* previous;
  _EKEY_WATCHDOG* next;
  EKEY_WATCHDOG_ROUTINE routine;
};

void ekey_Init();
void ekey_Reset();
void ekey_EndFrame();
void ekey_OnKeyDown(uint32_t vk, uint32_t key_data);
void ekey_OnKeyUp(uint32_t vk, uint32_t key_data);
void ekey_OnChar(uint32_t character);
// Null for a null routine or when no block can be had.
_EKEY_WATCHDOG* ekey_AddWatchdog(EKEY_WATCHDOG_ROUTINE routine);
void ekey_RemoveWatchdog(_EKEY_WATCHDOG* node);
int32_t ekey_WatchdogCount();
void ekey_SetNumLock(int32_t state);
// The typed text of the current tick (cleared each tick).
const char* ekey_TickText();
