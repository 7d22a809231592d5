// The window's own key table, the ring of typed keys, the mouse words and the cursor count.
#pragma once
#include <cstdint>

// Modifier bits of a ring entry (bits 16-31 of a popped key).
constexpr uint32_t WINPUT_MOD_CTRL = 0x400;
constexpr uint32_t WINPUT_MOD_SHIFT = 0x100;
constexpr uint32_t WINPUT_MOD_EXTENDED = 0x80;

// One typed key: code in bits 0-7, character in 8-15, modifiers in 16-31.
struct _KEY_RING {
  uint8_t down[256];   // non-extended keys at (vk & 0x7F), extended ones at 128 + (vk & 0x7F); 17 for either CTRL
  uint32_t ring[128];  // typed keys, oldest at read
  int32_t read;        // 0-127
  int32_t write;       // 0-127
  uint32_t* last;      // the entry the next character goes into, or null
  int32_t locked;      // 1: new keys are dropped
};
extern _KEY_RING winput_Keys;

// The mouse as the menus see it: client position, button mask of the last message.
extern int32_t winput_MouseX;
extern int32_t winput_MouseY;
extern uint32_t winput_MouseButtons;

// Mouse event codes handed to the callback.
constexpr int32_t WINPUT_EVENT_MOVE = 1;
constexpr int32_t WINPUT_EVENT_LDOWN = 2;
constexpr int32_t WINPUT_EVENT_LUP = 4;
constexpr int32_t WINPUT_EVENT_RDOWN = 8;
constexpr int32_t WINPUT_EVENT_RUP = 16;
typedef void (*WINPUT_MOUSE_CALLBACK)(int32_t event_code, uint32_t mask);

void winput_OnKeyDown(uint32_t vk, uint32_t key_data);
void winput_OnKeyUp(uint32_t vk, uint32_t key_data);
void winput_OnChar(uint32_t character);
// Appends a key to the ring unless locked. A full ring (127 unread keys) refuses it.
void winput_PushKey(uint32_t vk, uint32_t key_data);
// The oldest unread key, or 0 when none.
uint32_t winput_PopKey();
void winput_FlushKeys();
void winput_LockKeys(int32_t flag);
void winput_ClearKeyTable();
void winput_ClearAll();

void winput_OnMouseMessage(uint32_t mask, intptr_t data, uint32_t message, int32_t client);
void winput_SetMouseCallback(WINPUT_MOUSE_CALLBACK routine);
void winput_SuppressMouseCallback(int32_t flag);

// The system cursor: one show; hidden or shown whatever its display count was.
void winput_ShowCursor();
void winput_HideCursorFully();
void winput_ShowCursorFully();
// Mouse capture by the main window: wanted and held together, and released together.
void winput_SetCapture();
void winput_ReleaseCapture();
