// Keyboard device: the down, pressed and released tables.
#include "shell/ekey.h"

#include <cstring>

#include "platform/plat_win.h"

_EKEY_STATE ekey_State;

void ekey_OnKeyDown(uint32_t vk, uint32_t key_data) {
  uint32_t k = vk & 0xFF;
  if (!(key_data & KF_PREVDOWN)) ekey_State.pressed[k] = 1;
  ekey_State.down[k] = 1;
}

void ekey_OnKeyUp(uint32_t vk, uint32_t) {
  uint32_t k = vk & 0xFF;
  ekey_State.down[k] = 0;
  ekey_State.released[k] = 1;
}

void ekey_OnChar(uint32_t) {}

void ekey_Reset() { std::memset(&ekey_State, 0, sizeof(ekey_State)); }

void ekey_EndFrame() {
  std::memset(ekey_State.pressed, 0, sizeof(ekey_State.pressed));
  std::memset(ekey_State.released, 0, sizeof(ekey_State.released));
}
