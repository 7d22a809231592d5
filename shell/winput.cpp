// The window's key table and ring of typed keys, the menus' mouse words, the cursor count.
#include "shell/winput.h"

#include <cstring>

#include "platform/plat_mouse.h"
#include "platform/plat_win.h"
#include "platform/plat_window.h"
#include "shell/app_state.h"

// Keeps keyboard and mouse input in globals for others to read. A key press first marks the key
// table and then queues a ring entry whose modifiers come from that table; a character arriving
// afterwards is written into the entry queued last, and winput_PopKey hands entries out oldest
// first. Mouse messages refresh the position and button words and then reach the callback, unless
// it is suppressed.
_KEY_RING winput_Keys;
int32_t winput_MouseX = 0;
int32_t winput_MouseY = 0;
uint32_t winput_MouseButtons = 0;

namespace {

// The mouse callback of the menus' click regions and its suppression; cleared by winput_ClearAll.
struct MouseHook {
  WINPUT_MOUSE_CALLBACK routine = nullptr;
  int32_t suppressed = 0;
};
MouseHook g_hook;

// Indexes into the key table, equal to VK_CONTROL and VK_SHIFT.
constexpr uint32_t kCtrlEntry = 17;
constexpr uint32_t kShiftEntry = 16;

void set_key_entries(uint32_t vk, uint32_t data, uint8_t value) {
  if (data & KF_EXTENDED) {
    winput_Keys.down[128 + (vk & 0x7F)] = value;
    // An extended CTRL sits at 128 + 17 = 145; setting entry 17 as well lets winput_PushKey test a
    // single place for either key.
    if ((vk & 0xFF) == VK_CONTROL) winput_Keys.down[kCtrlEntry] = value;
  } else {
    winput_Keys.down[vk & 0x7F] = value;
  }
}

int32_t event_code(uint32_t message) {
  switch (message) {
    case WM_MOUSEMOVE: return WINPUT_EVENT_MOVE;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: return WINPUT_EVENT_LDOWN;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: return WINPUT_EVENT_LUP;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN: return WINPUT_EVENT_RDOWN;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: return WINPUT_EVENT_RUP;
    // Other messages give 0, and the callback still runs with that code.
    default: return 0;
  }
}

}  // namespace

void winput_OnKeyDown(uint32_t vk, uint32_t data) {
  // The table is marked before the push, so a CTRL or Shift press carries its own modifier bit.
  set_key_entries(vk, data, 1);
  winput_PushKey(vk, data);
}

void winput_OnKeyUp(uint32_t vk, uint32_t data) { set_key_entries(vk, data, 0); }

void winput_PushKey(uint32_t vk, uint32_t data) {
  // Locking affects the ring alone; winput_OnKeyDown has already updated the table.
  if (winput_Keys.locked) return;
  // The mask wraps 127 to 0. One slot stays free because equal indexes mean empty, hence room for
  // 127 keys.
  int32_t next = (winput_Keys.write + 1) & 0x7F;
  // A full ring keeps the keys it holds: one more would make it read as empty.
  if (next == winput_Keys.read) return;
  // Modifiers are fixed at the time of the push, so releasing Shift before the pop does not change
  // the entry. Shift with 'A' gives 0x01000041.
  uint32_t mods = 0;
  if (winput_Keys.down[kCtrlEntry]) mods |= WINPUT_MOD_CTRL;
  if (winput_Keys.down[kShiftEntry]) mods |= WINPUT_MOD_SHIFT;
  if (data & KF_EXTENDED) mods |= WINPUT_MOD_EXTENDED;
  uint32_t* entry = &winput_Keys.ring[winput_Keys.write];
  *entry = (vk & 0xFF) | (mods << 16);
  winput_Keys.last = entry;
  winput_Keys.write = next;
}

void winput_OnChar(uint32_t character) {
  // Nothing has been queued since the last winput_ClearAll, so there is no entry to complete.
  if (!winput_Keys.last) return;
  *winput_Keys.last = (*winput_Keys.last & ~0xFF00u) | ((character & 0xFF) << 8);
}

uint32_t winput_PopKey() {
  if (winput_Keys.read == winput_Keys.write) return 0;
  uint32_t key = winput_Keys.ring[winput_Keys.read];
  winput_Keys.read = (winput_Keys.read + 1) & 0x7F;
  return key;
}

// Entries are not erased, only made unreachable; the key table and the lock stay as they are.
void winput_FlushKeys() {
  winput_Keys.read = 0;
  winput_Keys.write = 0;
}

void winput_LockKeys(int32_t flag) { winput_Keys.locked = flag; }

void winput_ClearKeyTable() { std::memset(winput_Keys.down, 0, sizeof(winput_Keys.down)); }

// Also removes the mouse callback, so it must be set again afterwards.
void winput_ClearAll() {
  std::memset(winput_Keys.down, 0, sizeof(winput_Keys.down));
  std::memset(winput_Keys.ring, 0, sizeof(winput_Keys.ring));
  winput_Keys.read = winput_Keys.write = 0;
  winput_Keys.last = nullptr;
  winput_Keys.locked = 0;
  winput_MouseX = winput_MouseY = 0;
  winput_MouseButtons = 0;
  g_hook = MouseHook{};
}

void winput_OnMouseMessage(uint32_t mask, intptr_t data, uint32_t message, int32_t client) {
  // Non-client messages carry screen coordinates, so callers pass 0 and the last client position
  // is kept.
  if (client) {
    winput_MouseX = plat_LoWordSigned(data);
    winput_MouseY = plat_HiWordSigned(data);
  }
  // Position and buttons are updated even while the callback is suppressed.
  winput_MouseButtons = mask;
  if (!g_hook.routine) return;
  int32_t code = event_code(message);
  if (!g_hook.suppressed) g_hook.routine(code, mask);
}

void winput_SetMouseCallback(WINPUT_MOUSE_CALLBACK routine) { g_hook.routine = routine; }

// The routine stays registered, so passing 0 resumes the calls.
void winput_SuppressMouseCallback(int32_t flag) { g_hook.suppressed = flag; }

void winput_ShowCursor() { plat_ShowCursor(true); }

void winput_HideCursorFully() {
  // Repeats until the returned count is negative, undoing however many shows came before.
  while (plat_ShowCursor(false) >= 0) {
  }
}

void winput_ShowCursorFully() {
  while (plat_ShowCursor(true) < 0) {
  }
}

void winput_SetCapture() {
  app_State.capture_wanted = 1;
  app_State.capture_held = 1;
  plat_SetCapture(app_State.main_window);
}

void winput_ReleaseCapture() {
  app_State.capture_wanted = 0;
  app_State.capture_held = 0;
  plat_ReleaseCapture();
}
