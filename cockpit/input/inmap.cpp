// The input map at run time: installing a map, the binding tables, matching presses, the event pool and firing.
#include "cockpit/input/inmap.h"

#include <cstring>

#include "shell/ejoy.h"
#include "shell/ekey.h"
#include "shell/emem.h"

// Turns key and joystick presses into timed calls of action handlers. Installing a map sorts its
// bindings, builds tables from device code to first binding, fills a pool of events and registers
// the two device watchdogs. A press looks up its table, picks the first binding whose type and
// modifiers fit and moves events from the free list to the pressed and held lists; a release
// returns held events. Once a tick inmap_Poll fires the waiting events, so handlers run there and
// not inside the watchdog calls. The tables and events borrow the map's bindings, so the map must
// outlive its installation.
_INMAP* inmap_Current = nullptr;
int32_t inmap_Inactive = 0;
_INMAP_ENABLES inmap_Enables = {1, 1, 1, 1};

namespace {

struct _INMAP_EVENT;
struct _EVENT_LIST {
  _INMAP_EVENT* first;
  _INMAP_EVENT* last;
  int32_t count;
};

struct _INMAP_EVENT {
  _INMAP_EVENT* previous;
  _INMAP_EVENT* next;
  // The list the event is linked in, so that list_remove needs only the event; null while it is in
  // none.
  _EVENT_LIST* list;
  // Links the pressed and held events of one press of a hold binding. While it is set, the pressed
  // event leaves the firing to the held one.
  _INMAP_EVENT* partner;
  // Borrowed from the installed map; null once the event is released, which makes fire skip it.
  const _INMAP_INPUT* input;
  float value;
};

constexpr float kRampFirst = 0.1f;
constexpr float kRampStep = 0.05f;
constexpr float kRampMax = 1.0f;
constexpr float kRampMin = 0.0f;

constexpr uint32_t kVkShift = 0x10, kVkCtrl = 0x11, kVkAlt = 0x12;

// The installed map's tables and pool: made by inmap_Install, cleared when it uninstalls.
struct _INSTALLED {
  int32_t installed;
  _EKEY_WATCHDOG* key_dog;
  _EJOY_WATCHDOG* joy_dog;
  _INMAP_INPUT* keys[4][256];  // table 0 stays empty (key mode 0)
  _INMAP_INPUT* joystick[INMAP_JOY_INPUTS];
  int32_t key_mode;
  // One block of INMAP_EVENTS events; the three lists only link elements of it, so uninstall frees
  // this block and no single event.
  _INMAP_EVENT* pool;
  _EVENT_LIST lists[3];  // free, pressed, held
};
_INSTALLED g_in;

// The device types and the modifier action states: the types are set by the load and the console; the states are
// cleared at every poll and by the event reset.
struct _RUNSTATE {
  int32_t keyboard_type;
  int32_t joystick_type;
  uint32_t action_modifiers;
};
_RUNSTATE g_run;

// The keys that the typing page's key table leaves out.
bool is_typing_key(int32_t k) {
  static const uint8_t kPunctuation[] = {0xbf, 0xbe, 0xbc, 0xba, 0xde, 0xbb, 0xbd, 0xdb, 0xdd, 0xdc, 0xc0};
  if (k == 0x08 || k == 0x0d || k == 0x1b || k == 0x20) return true;
  for (uint8_t p : kPunctuation)
    if (k == p) return true;
  if (k >= '0' && k <= '9') return true;
  if (k >= 'A' && k <= 'Z') return true;
  if (k >= 0x60 && k <= 0x69) return true;                               // keypad digits
  return k == 0x6a || k == 0x6b || k == 0x6d || k == 0x6e || k == 0x6f;  // keypad * + - . /
}

void list_remove(_INMAP_EVENT* e) {
  _EVENT_LIST* l = e->list;
  if (!l) return;
  if (e->previous)
    e->previous->next = e->next;
  else
    l->first = e->next;
  if (e->next)
    e->next->previous = e->previous;
  else
    l->last = e->previous;
  l->count--;
  e->previous = e->next = nullptr;
  e->list = nullptr;
}

void list_append(_EVENT_LIST* l, _INMAP_EVENT* e) {
  e->previous = l->last;
  e->next = nullptr;
  if (l->last)
    l->last->next = e;
  else
    l->first = e;
  l->last = e;
  l->count++;
  e->list = l;
}

// Back to the free list; the partner forgets it.
void release_event(_INMAP_EVENT* e) {
  // Cleared on both sides, or the partner would keep pointing at an event that may be reused for
  // another press.
  if (e->partner) e->partner->partner = nullptr;
  e->partner = nullptr;
  e->input = nullptr;
  list_remove(e);
  list_append(&g_in.lists[INMAP_LIST_FREE], e);
}

_INMAP_EVENT* take_event(int32_t list, const _INMAP_INPUT* input) {
  _INMAP_EVENT* e = g_in.lists[INMAP_LIST_FREE].first;
  // An exhausted pool drops the press instead of allocating more.
  if (!e) return nullptr;
  list_remove(e);
  e->partner = nullptr;
  e->input = input;
  e->value = kRampFirst;
  list_append(&g_in.lists[list], e);
  return e;
}

// A modifier counts when its key is physically down or when a modifier action set it at the last
// poll, so a joystick button can act as CTRL.
bool modifier_active(uint32_t modifier, uint32_t vk) {
  return (g_run.action_modifiers & modifier) || ekey_State.down[vk];
}

// Only missing modifiers reject a binding; extra ones are ignored. A binding without modifiers
// therefore matches in every state.
bool modifiers_met(uint32_t required) {
  if ((required & INMAP_CTRL) && !modifier_active(INMAP_CTRL, kVkCtrl)) return false;
  if ((required & INMAP_SHIFT) && !modifier_active(INMAP_SHIFT, kVkShift)) return false;
  if ((required & INMAP_ALT) && !modifier_active(INMAP_ALT, kVkAlt)) return false;
  return true;
}

// Walks the sorted bindings of one code from the table's entry and makes the events of the first that matches.
void press(_INMAP_INPUT* first, int32_t type) {
  for (_INMAP_INPUT* b = first; b && b->kind == first->kind && b->code == first->code; b = b->next) {
    if (b->type != type || !modifiers_met(b->modifiers)) continue;
    _INMAP_EVENT* pressed = take_event(INMAP_LIST_PRESSED, b);
    if (b->hold) {
      _INMAP_EVENT* held = take_event(INMAP_LIST_HELD, b);
      // Without a second free event the press stays unpaired and fires once, like a binding that
      // is not held.
      if (pressed && held) {
        pressed->partner = held;
        held->partner = pressed;
      }
    }
    return;
  }
}

// Ends held events of the released code, and also those whose binding needs the released modifier:
// letting go of CTRL stops a held CTRL + UP even while UP stays down. Pressed events are left
// alone, so a tap shorter than a tick still fires.
void release(int32_t kind, int32_t code, uint32_t modifier) {
  _INMAP_EVENT* e = g_in.lists[INMAP_LIST_HELD].first;
  while (e) {
    // Read first, because release_event relinks the event into the free list.
    _INMAP_EVENT* next = e->next;
    const _INMAP_INPUT* b = e->input;
    if (b && ((b->kind == kind && b->code == code) || (modifier && (b->modifiers & modifier)))) release_event(e);
    e = next;
  }
}

void update_axis_value(_INMAP_EVENT* e) {
  const _INMAP_INPUT* b = e->input;
  if (!b || b->kind != INMAP_JOYSTICK || b->code < 0 || b->code > 10) return;
  // Codes 0 to 10 are axis directions. Opposite directions share one axis with reversed sign: fx
  // at -0.4 gives code 0 the value 0.4 and code 1 the value -0.4. The reading replaces the ramp
  // value, which stays in use for keys, buttons and the other codes.
  const float values[11] = {-ejoy_State.fx,       ejoy_State.fx,  -ejoy_State.fy, ejoy_State.fy,
                            ejoy_State.fthrottle, -ejoy_State.fr, ejoy_State.fr,  -ejoy_State.fu,
                            ejoy_State.fu,        -ejoy_State.fv, ejoy_State.fv};
  e->value = values[b->code];
}

void fire(_INMAP_EVENT* e) {
  update_axis_value(e);
  if (e->input && e->input->action && e->input->action->handler) e->input->action->handler(e->value);
}

// The sort order of two bindings: negative when a comes first.
int32_t compare(const _INMAP_INPUT* a, const _INMAP_INPUT* b) {
  if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
  if (a->code != b->code) return a->code < b->code ? -1 : 1;
  if (a->type != b->type) return a->type < b->type ? -1 : 1;
  if (a->modifiers != b->modifiers) return a->modifiers > b->modifiers ? -1 : 1;
  if (a->hold != b->hold) return a->hold > b->hold ? -1 : 1;
  return 0;
}

// Removes the watchdogs before the pool goes, so no further press reaches freed events. Zeroing
// g_in also leaves key mode 0 and empty tables; the map itself is not freed here.
void uninstall() {
  if (g_in.key_dog) ekey_RemoveWatchdog(g_in.key_dog);
  if (g_in.joy_dog) ejoy_RemoveWatchdog(g_in.joy_dog);
  emem_Free(g_in.pool);
  std::memset(&g_in, 0, sizeof g_in);
  g_run.action_modifiers = 0;
}

}  // namespace

void inmap_PacketClear() {
  std::memset(&InputPacket, 0, sizeof InputPacket);
  InputPacket.cursor_hotspot = -1;
  InputPacket.input_flags = INPUT_CLEAR_FLAGS;
}

// Copies the list into an array of pointers, sorts that and relinks the same records in the new
// order. If the array cannot be allocated, the list keeps its old order.
void inmap_InputsSort(_INMAP* map) {
  if (!map || map->input_count < 2) return;
  const int32_t n = map->input_count;
  auto** items = static_cast<_INMAP_INPUT**>(emem_Alloc("_INMAP sort", n * static_cast<int32_t>(sizeof(void*))));
  if (!items) return;
  int32_t count = 0;
  // The limit n keeps the array from overrunning if the list is longer than input_count says.
  for (_INMAP_INPUT* b = map->first_input; b && count < n; b = b->next) items[count++] = b;
  // The exchange sort of the file's own order: equal bindings trade places too.
  for (int32_t i = 0; i < count; ++i)
    for (int32_t j = i + 1; j < count; ++j)
      if (compare(items[i], items[j]) >= 0) {
        _INMAP_INPUT* t = items[i];
        items[i] = items[j];
        items[j] = t;
      }
  map->first_input = count ? items[0] : nullptr;
  map->last_input = count ? items[count - 1] : nullptr;
  for (int32_t i = 0; i < count; ++i) {
    items[i]->previous = i > 0 ? items[i - 1] : nullptr;
    items[i]->next = i + 1 < count ? items[i + 1] : nullptr;
  }
  emem_Free(items);
}

void inmap_Install(_INMAP* map) {
  if (g_in.installed) uninstall();
  if (!map) return;
  inmap_InputsSort(map);
  for (int32_t k = 0; k < 256; ++k) {
    for (_INMAP_INPUT* b = map->first_input; b; b = b->next)
      if (b->kind == INMAP_KEYBOARD && b->code == k) {
        // In the sorted list the first hit is the head of all bindings of this key; press walks on
        // from it.
        g_in.keys[1][k] = b;
        break;
      }
    // A null entry removes the key with all its modifier combinations: in mode 3 CTRL + UP is gone
    // as well as UP.
    g_in.keys[2][k] = is_typing_key(k) ? nullptr : g_in.keys[1][k];
    const bool removed3 = k == 0x25 || k == 0x26 || k == 0x27 || k == 0x28 || k == 'C';
    g_in.keys[3][k] = removed3 ? nullptr : g_in.keys[1][k];
  }
  for (int32_t j = 0; j < INMAP_JOY_INPUTS; ++j)
    for (_INMAP_INPUT* b = map->first_input; b; b = b->next)
      if (b->kind == INMAP_JOYSTICK && b->code == j) {
        g_in.joystick[j] = b;
        break;
      }
  g_in.key_mode = 1;
  g_in.pool = static_cast<_INMAP_EVENT*>(
      emem_Alloc("_INMAP_EVENT array", INMAP_EVENTS * static_cast<int32_t>(sizeof(_INMAP_EVENT))));
  // Without a pool the free list stays empty, and presses then produce no events. The link fields
  // are set here; partner, input and value are set when an event is taken.
  if (g_in.pool)
    for (int32_t i = 0; i < INMAP_EVENTS; ++i) list_append(&g_in.lists[INMAP_LIST_FREE], &g_in.pool[i]);
  inmap_EventsReset();
  // Registered once the tables and the pool are ready, since a press uses both.
  g_in.key_dog = ekey_AddWatchdog(inmap_KeyEvent);
  g_in.joy_dog = ejoy_AddWatchdog(inmap_JoystickEvent);
  g_in.installed = 1;
}

// Mode 0 stops new key presses, but releases are still handled.
void inmap_KeyModeSet(int32_t mode) { g_in.key_mode = (mode < 0 || mode > 3) ? 0 : mode; }
int32_t inmap_KeyMode() { return g_in.key_mode; }
void inmap_KeyboardTypeSet(int32_t type) { g_run.keyboard_type = type; }
void inmap_JoystickTypeSet(int32_t type) { g_run.joystick_type = type; }
int32_t inmap_KeyboardType() { return g_run.keyboard_type; }
int32_t inmap_JoystickType() { return g_run.joystick_type; }

void inmap_KeyEvent(uint32_t key, int32_t down) {
  const int32_t k = static_cast<int32_t>(key & 0xff);
  // Releases are handled before the checks for activity, enables and key mode; otherwise a key let
  // go while presses are ignored would stay in the held list and keep firing.
  if (!down) {
    const uint32_t modifier = k == static_cast<int32_t>(kVkShift)  ? INMAP_SHIFT
                              : k == static_cast<int32_t>(kVkCtrl) ? INMAP_CTRL
                              : k == static_cast<int32_t>(kVkAlt)  ? INMAP_ALT
                                                                   : 0;
    release(INMAP_KEYBOARD, k, modifier);
    return;
  }
  if (inmap_Inactive || !inmap_Enables.keyboard || g_in.key_mode == 0) return;
  _INMAP_INPUT* first = g_in.keys[g_in.key_mode][k];
  if (first) press(first, g_run.keyboard_type);
}

void inmap_JoystickEvent(int32_t input, int32_t down) {
  if (input < 0 || input >= INMAP_JOY_INPUTS) return;
  if (!down) {
    release(INMAP_JOYSTICK, input, 0);
    return;
  }
  if (inmap_Inactive) return;
  // Input 4 follows the throttle enable, 5 and 6 the rudder enable; the remaining inputs, buttons
  // included, follow the joystick enable.
  const int32_t enable = input == 4                   ? inmap_Enables.throttle
                         : (input == 5 || input == 6) ? inmap_Enables.rudder
                                                      : inmap_Enables.joystick;
  if (!enable) return;
  if (g_in.joystick[input]) press(g_in.joystick[input], g_run.joystick_type);
}

// The pool stays in place; only the pressed and held events go back to the free list, without
// firing.
void inmap_EventsReset() {
  g_run.action_modifiers = 0;
  for (int32_t l = INMAP_LIST_PRESSED; l <= INMAP_LIST_HELD; ++l)
    while (g_in.lists[l].first) release_event(g_in.lists[l].first);
}

// Held events fire first, then the unpaired pressed ones. A hold binding still down fires through
// its held event alone; if it was released before this tick, its pressed event has lost its
// partner and fires once. Afterwards the pressed list is emptied, while held events stay for the
// next tick.
void inmap_EventsFire(_INMAP* map) {
  if (!map || !g_in.installed) return;
  for (_INMAP_EVENT* e = g_in.lists[INMAP_LIST_HELD].first; e;) {
    // If a handler does reset them, the walk goes on through released events, whose null input
    // makes fire do nothing.
    _INMAP_EVENT* next = e->next;  // a handler may reset the events
    fire(e);
    e = next;
  }
  for (_INMAP_EVENT* e = g_in.lists[INMAP_LIST_PRESSED].first; e;) {
    _INMAP_EVENT* next = e->next;
    if (!e->partner) fire(e);
    e = next;
  }
  while (g_in.lists[INMAP_LIST_PRESSED].first) release_event(g_in.lists[INMAP_LIST_PRESSED].first);
  for (_INMAP_EVENT* e = g_in.lists[INMAP_LIST_HELD].first; e; e = e->next) {
    // The step follows the firing, so the first tick sees the starting value. An axis binding
    // overwrites the result at its next firing.
    float v = e->value + kRampStep;
    e->value = v < kRampMin ? kRampMin : (v > kRampMax ? kRampMax : v);
  }
}

void inmap_Poll() {
  if (!inmap_Current) return;
  // Cleared before firing, so a modifier action must fire again in every poll to stay active. What
  // it sets then lasts for the presses that arrive until the next poll.
  g_run.action_modifiers = 0;
  inmap_EventsFire(inmap_Current);
  // Set after the events have fired, because a modifier action may have become active during the
  // firing.
  if (modifier_active(INMAP_CTRL, kVkCtrl)) InputPacket.input_flags |= INPUT_CTRL;
  if (modifier_active(INMAP_SHIFT, kVkShift)) InputPacket.input_flags |= INPUT_SHIFT;
  if (modifier_active(INMAP_ALT, kVkAlt)) InputPacket.input_flags |= INPUT_ALT;
}

void inmap_ModifierActionSet(uint32_t modifier) { g_run.action_modifiers |= modifier; }

// While an installed map has its pool, the three counts add up to INMAP_EVENTS; an unknown list
// counts 0.
int32_t inmap_EventCount(int32_t list) {
  if (list < 0 || list > 2) return 0;
  return g_in.lists[list].count;
}
