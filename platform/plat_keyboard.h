// The keyboard's lock keys as the desktop reports them.
#pragma once

// Caps Lock, Num Lock and Scroll Lock: each true while its key is held or its light is on.
struct PLAT_KEY_LOCKS {
  bool caps;
  bool num;
  bool scroll;
};
PLAT_KEY_LOCKS plat_GetKeyLocks();

// Asks for Num Lock on or off. The desktop does not let a program switch the light,
// so from then on the layer keeps the requested state as Num Lock's own: the keypad's
// keys and plat_GetKeyLocks follow it, and each press of the Num Lock key toggles it.
void plat_SetNumLock(bool on);
// Forgets a requested Num Lock state: the desktop's own counts again (tests).
void plat_ClearNumLockRequest();
