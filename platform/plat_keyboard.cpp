// Lock-key states: the desktop's modifier state, with Num Lock kept by the layer once set.
#include "platform/plat_keyboard.h"

#include <SDL.h>

#include "platform/plat_internal.h"

namespace {

// Num Lock as the program asked for it: -1 until plat_SetNumLock, then 0 or 1.
int g_numlock_request = -1;

bool video_started() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool plat_internal_NumLock(bool desktop_state) {
  return g_numlock_request < 0 ? desktop_state : g_numlock_request != 0;
}

void plat_internal_NumLockPressed() {
  if (g_numlock_request >= 0) g_numlock_request = g_numlock_request ? 0 : 1;
}

PLAT_KEY_LOCKS plat_GetKeyLocks() {
  PLAT_KEY_LOCKS locks{false, false, false};
  bool desktop_num = false;
  if (video_started()) {
    SDL_Keymod mod = SDL_GetModState();
    const Uint8* held = SDL_GetKeyboardState(nullptr);
    locks.caps = (mod & KMOD_CAPS) != 0 || held[SDL_SCANCODE_CAPSLOCK];
    locks.scroll = (mod & KMOD_SCROLL) != 0 || held[SDL_SCANCODE_SCROLLLOCK];
    desktop_num = (mod & KMOD_NUM) != 0;
    locks.num = held[SDL_SCANCODE_NUMLOCKCLEAR] != 0;
  }
  locks.num = locks.num || plat_internal_NumLock(desktop_num);
  return locks;
}

void plat_SetNumLock(bool on) { g_numlock_request = on ? 1 : 0; }

void plat_ClearNumLockRequest() { g_numlock_request = -1; }
