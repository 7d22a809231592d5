// Keyboard device: key-down table, lock states, watchdogs and the per-tick key records.
#include "shell/ekey.h"

#include <cstring>

#include "platform/plat_keyboard.h"
#include "platform/plat_win.h"
#include "shell/elist.h"
#include "shell/emem.h"

// Turns key messages into a held-key table, one-tick press and release marks, typed text and calls
// to registered routines. The key handlers update ekey_State and reread the lock keys before they
// call the watchdogs, so a routine already sees the new state. ekey_EndFrame clears what belongs
// to one tick and leaves held keys alone, while ekey_Reset also clears held keys and locks;
// neither touches the watchdog list.
_EKEY_STATE ekey_State;
_EKEY_LOCKS ekey_Locks;

namespace {

constexpr int32_t kEventCapacity = 80;

// One key change of the current tick.
struct KeyEvent {
  uint32_t vk;
  int32_t down;
};

// Per-tick records: cleared by ekey_EndFrame and ekey_Reset.
struct TickRecords {
  KeyEvent events[kEventCapacity];
  int32_t event_count;
  char ring[kEventCapacity];
  int32_t ring_write;
  char line[kEventCapacity + 1];
  int32_t line_length;
};
TickRecords g_tick;

// The watchdog list: lives from registration to removal; never cleared by a reset.
ELIST<_EKEY_WATCHDOG> g_dogs;

void read_locks() {
  PLAT_KEY_LOCKS locks = plat_GetKeyLocks();
  ekey_Locks.caps = locks.caps ? 1 : 0;
  ekey_Locks.num = locks.num ? 1 : 0;
  ekey_Locks.scroll = locks.scroll ? 1 : 0;
}

void record_event(uint32_t k, int32_t down) {
  // Changes past the 80th in a tick are dropped from the record; their watchdogs are still called.
  if (g_tick.event_count < kEventCapacity) g_tick.events[g_tick.event_count++] = {k, down};
}

void call_watchdogs(uint32_t k, int32_t down) {
  for (_EKEY_WATCHDOG* node = g_dogs.head; node;) {
    _EKEY_WATCHDOG* next = node->next;  // a watchdog may remove itself
    node->routine(k, down);
    node = next;
  }
}

}  // namespace

void ekey_Init() {
  // The reset zeroes ekey_Locks, so the locks must be read after it.
  ekey_Reset();
  read_locks();
}

void ekey_Reset() {
  std::memset(&ekey_State, 0, sizeof(ekey_State));
  ekey_Locks = {0, 0, 0};
  std::memset(&g_tick, 0, sizeof(g_tick));
}

void ekey_EndFrame() {
  std::memset(ekey_State.pressed, 0, sizeof(ekey_State.pressed));
  std::memset(ekey_State.released, 0, sizeof(ekey_State.released));
  std::memset(&g_tick, 0, sizeof(g_tick));
}

void ekey_OnKeyDown(uint32_t vk, uint32_t key_data) {
  // The mask keeps the index inside the 256-entry tables; 0x141 lands on 0x41.
  uint32_t k = vk & 0xFF;
  ekey_State.down[k] = 1;
  read_locks();
  // A repeat still refreshes down and the locks, so after a reset a held key shows as down again
  // without a new press.
  if (key_data & KF_PREVDOWN) return;  // auto-repeat
  ekey_State.pressed[k] = 1;
  record_event(k, 1);
  call_watchdogs(k, 1);
}

void ekey_OnKeyUp(uint32_t vk, uint32_t) {
  uint32_t k = vk & 0xFF;
  ekey_State.down[k] = 0;
  ekey_State.released[k] = 1;
  read_locks();
  record_event(k, 0);
  call_watchdogs(k, 0);
}

void ekey_OnChar(uint32_t character) {
  char c = static_cast<char>(character & 0xFF);
  g_tick.ring[g_tick.ring_write] = c;
  g_tick.ring_write = (g_tick.ring_write + 1) % kEventCapacity;
  // The ring above takes every character and wraps from 79 to 0; the line takes no control
  // characters, stops at 80 and keeps its last byte for the terminator.
  if (g_tick.line_length < kEventCapacity && c >= 32) {
    g_tick.line[g_tick.line_length++] = c;
    g_tick.line[g_tick.line_length] = 0;
  }
}

const char* ekey_TickText() { return g_tick.line; }

_EKEY_WATCHDOG* ekey_AddWatchdog(EKEY_WATCHDOG_ROUTINE routine) {
  if (!routine) return nullptr;
  auto* node = static_cast<_EKEY_WATCHDOG*>(emem_Alloc("_EKEY_WATCHDOG", sizeof(_EKEY_WATCHDOG)));
  if (!node) return nullptr;
  node->routine = routine;
  elist_Append(g_dogs, node);
  return node;
}

void ekey_RemoveWatchdog(_EKEY_WATCHDOG* node) {
  if (!node) return;
  // Unlinking comes first because it reads the node's links, which emem_Free overwrites.
  elist_Unlink(g_dogs, node);
  emem_Free(node);
}

int32_t ekey_WatchdogCount() { return g_dogs.count; }

void ekey_SetNumLock(int32_t state) {
  plat_SetNumLock(state != 0);
  // Reading back makes ekey_Locks show what the platform reports, not the argument.
  read_locks();
}
