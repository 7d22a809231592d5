// Keyboard device: key messages into the key tables read by the screens.
#pragma once
#include <cstdint>

// Per virtual key: down while held, pressed and released during the current tick.
struct _EKEY_STATE {
  int32_t down[256];
  int32_t pressed[256];
  int32_t released[256];
};
extern _EKEY_STATE ekey_State;

void ekey_OnKeyDown(uint32_t vk, uint32_t key_data);
void ekey_OnKeyUp(uint32_t vk, uint32_t key_data);
void ekey_OnChar(uint32_t character);
void ekey_Reset();
void ekey_EndFrame();
