// Input map records: making and freeing maps, actions and bindings, the defaults, binding to the action table and
// its report, the CTRL fix-up and the load at the start of a flight.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "cockpit/input/actions.h"
#include "cockpit/input/inmap.h"
#include "flight/model/plane.h"
#include "shell/app_profile.h"
#include "shell/efile.h"
#include "shell/ejoy.h"
#include "shell/emem.h"
#include "shell/settings.h"

namespace {

// Takes a binding off its map's list and count. The binding's own links stay as they were, so it
// must be freed or linked anew afterwards. When it is the sole entry, both ends of the list become
// null.
void unlink_from_map(_INMAP_INPUT* b) {
  _INMAP* m = b->map;
  if (b->previous)
    b->previous->next = b->next;
  else
    m->first_input = b->next;
  if (b->next)
    b->next->previous = b->previous;
  else
    m->last_input = b->previous;
  m->input_count--;
}

// The same for the action's list, which runs through its own pair of links. A binding has to leave
// both lists before its memory goes.
void unlink_from_action(_INMAP_INPUT* b) {
  _INMAP_ACTION* a = b->action;
  if (b->action_previous)
    b->action_previous->action_next = b->action_next;
  else
    a->first_input = b->action_next;
  if (b->action_next)
    b->action_next->action_previous = b->action_previous;
  else
    a->last_input = b->action_previous;
  a->input_count--;
}

// Bindings go first, through inmap_InputRemove, because they are also on the map's list and would
// dangle there. The loop ends because a removal moves first_input on. The name is a block of its
// own and is freed before the record that points to it.
void action_free(_INMAP_ACTION* a) {
  while (a->first_input) inmap_InputRemove(a->first_input);
  _INMAP* m = a->map;
  if (a->previous)
    a->previous->next = a->next;
  else
    m->first_action = a->next;
  if (a->next)
    a->next->previous = a->previous;
  else
    m->last_action = a->previous;
  m->action_count--;
  emem_Free(a->name);
  emem_Free(a);
}

// Finds or adds the action of a default row and adds its binding: false when a block cannot be had.
bool apply_row(_INMAP* map, const _INMAP_DEFAULT& row) {
  _INMAP_ACTION* a = inmap_ActionFind(map, row.action);
  // The number -1 and the null handler mark an action that inmap_MapBind has not yet matched to
  // the table. If the binding then fails, the new action stays in the map.
  if (!a) a = inmap_ActionAdd(map, row.action, -1, 0, nullptr);
  return a && inmap_InputAdd(a, row.kind, row.type, row.code, row.modifiers, row.hold);
}

void report_line(_EFILE* f, const char* text) {
  if (f) efile_WriteLine(f, text);
}

// The current aircraft class's own defaults, or null.
const _INMAP_DEFAULT* class_defaults() {
  return static_cast<const _INMAP_DEFAULT*>(Plane.current_class.default_bindings);
}

}  // namespace

// Only the threshold is set here, so the empty lists, the zero counts and the zero version rest on
// emem_Alloc returning cleared memory. The caller owns the map and gives it back with
// inmap_MapFree.
_INMAP* inmap_MapCreate(const _INMAP_DEFAULT* table) {
  auto* map = static_cast<_INMAP*>(emem_Alloc("_INMAP", sizeof(_INMAP)));
  if (!map) return nullptr;
  map->threshold = INMAP_THRESHOLD;
  // Rows added before a failure would leave a half-filled map, so it is dropped and the caller
  // gets null.
  if (table && inmap_DefaultsApply(map, table) < 0) {
    inmap_MapFree(map);
    return nullptr;
  }
  return map;
}

// Freeing the actions frees the bindings too, as a binding is made only under an action.
// inmap_Current is not touched, so a caller that frees the current map must clear it.
void inmap_MapFree(_INMAP* map) {
  if (!map) return;
  while (map->first_action) action_free(map->first_action);
  emem_Free(map);
}

// Names match without regard to case, and the first match in list order wins.
_INMAP_ACTION* inmap_ActionFind(_INMAP* map, const char* name) {
  if (!map || !name) return nullptr;
  for (_INMAP_ACTION* a = map->first_action; a; a = a->next)
    if (strcasecmp(a->name, name) == 0) return a;
  return nullptr;
}

// Appends without looking for the name first. Callers that want one action for a name call
// inmap_ActionFind before this, as apply_row does.
_INMAP_ACTION* inmap_ActionAdd(_INMAP* map, const char* name, int32_t number, int32_t flag, INMAP_HANDLER handler) {
  if (!map || !name) return nullptr;
  auto* a = static_cast<_INMAP_ACTION*>(emem_Alloc("_INMAP_ACTION", sizeof(_INMAP_ACTION)));
  if (!a) return nullptr;
  const int32_t length = static_cast<int32_t>(std::strlen(name));
  a->name = static_cast<char*>(emem_Alloc("_INMAP_ACTION name", length + 1));
  if (!a->name) {
    emem_Free(a);
    return nullptr;
  }
  // The copy leaves out the terminator. The extra byte of the block serves as one because the
  // block comes cleared.
  std::memcpy(a->name, name, static_cast<size_t>(length));
  a->map = map;
  a->number = number;
  a->flag = flag;
  a->handler = handler;
  a->previous = map->last_action;
  if (map->last_action)
    map->last_action->next = a;
  else
    map->first_action = a;
  map->last_action = a;
  map->action_count++;
  return a;
}

// Appends the binding to the map's list and to the action's. Nothing checks for an equal binding,
// so the same input can be added twice.
_INMAP_INPUT* inmap_InputAdd(_INMAP_ACTION* action, int32_t kind, int32_t type, int32_t code, uint32_t modifiers,
                             int32_t hold) {
  if (!action || !action->map) return nullptr;
  auto* b = static_cast<_INMAP_INPUT*>(emem_Alloc("_INMAP_INPUT", sizeof(_INMAP_INPUT)));
  if (!b) return nullptr;
  _INMAP* m = action->map;
  b->map = m;
  b->action = action;
  b->kind = (kind < 0 || kind > 3) ? 0 : kind;
  b->type = type;
  b->code = code;
  b->modifiers = modifiers;
  b->hold = hold ? 1 : 0;
  b->previous = m->last_input;
  if (m->last_input)
    m->last_input->next = b;
  else
    m->first_input = b;
  m->last_input = b;
  m->input_count++;
  b->action_previous = action->last_input;
  if (action->last_input)
    action->last_input->action_next = b;
  else
    action->first_input = b;
  action->last_input = b;
  action->input_count++;
  return b;
}

// Frees the binding, so a loop that removes while it walks must read the next link beforehand.
int32_t inmap_InputRemove(_INMAP_INPUT* input) {
  if (!input || !input->map || !input->action) return -1;
  unlink_from_map(input);
  unlink_from_action(input);
  emem_Free(input);
  return 0;
}

// Returns how many bindings went, 0 when none matched and -1 when the action is unknown. The
// action stays in the map even when its last binding is gone.
int32_t inmap_ActionInputsRemove(_INMAP* map, const char* name, int32_t kind, int32_t type) {
  _INMAP_ACTION* a = inmap_ActionFind(map, name);
  if (!a) return -1;
  int32_t removed = 0;
  for (_INMAP_INPUT* b = a->first_input; b;) {
    _INMAP_INPUT* next = b->action_next;
    if (b->kind == kind && b->type == type) {
      inmap_InputRemove(b);
      removed++;
    }
    b = next;
  }
  return removed;
}

int32_t inmap_ActionDefaultsApply(_INMAP* map, const char* name, int32_t kind, int32_t type,
                                  const _INMAP_DEFAULT* table) {
  if (!map || !name || !table) return -1;
  int32_t added = 0;
  // A row with a null action ends the table, here and in inmap_DefaultsApply. When a row fails,
  // the result is -1 and the rows already added stay.
  for (const _INMAP_DEFAULT* row = table; row->action; ++row) {
    if (strcasecmp(row->action, name) != 0 || row->kind != kind || row->type != type) continue;
    if (!apply_row(map, *row)) return -1;
    added++;
  }
  return added;
}

int32_t inmap_DefaultsApply(_INMAP* map, const _INMAP_DEFAULT* table) {
  if (!map || !table) return -1;
  int32_t added = 0;
  for (const _INMAP_DEFAULT* row = table; row->action; ++row) {
    if (!apply_row(map, *row)) return -1;
    added++;
  }
  return added;
}

// A missing handler is the test, so inmap_MapBind must have run first: on a freshly read or made
// map this would remove the lot, bindings included.
int32_t inmap_UnboundActionsRemove(_INMAP* map) {
  if (!map) return -1;
  int32_t removed = 0;
  for (_INMAP_ACTION* a = map->first_action; a;) {
    _INMAP_ACTION* next = a->next;
    if (!a->handler) {
      action_free(a);
      removed++;
    }
    a = next;
  }
  return removed;
}

// Relinks the actions in place, so pointers to them stay valid and the map's list of bindings
// keeps its order. While sorting, only the next links are right; the last loop rebuilds the
// previous links and the tail.
void inmap_ActionsSort(_INMAP* map) {
  if (!map || map->action_count < 2) return;
  // An insertion sort on the list keeps equal names in their order.
  _INMAP_ACTION* sorted = nullptr;
  _INMAP_ACTION* a = map->first_action;
  while (a) {
    _INMAP_ACTION* next = a->next;
    if (!sorted || strcasecmp(a->name, sorted->name) < 0) {
      a->next = sorted;
      sorted = a;
    } else {
      // From B, A, b the list grows as B, then A B, then A B b: the search passes equal names, so
      // b lands behind B.
      _INMAP_ACTION* at = sorted;
      while (at->next && strcasecmp(at->next->name, a->name) <= 0) at = at->next;
      a->next = at->next;
      at->next = a;
    }
    a = next;
  }
  map->first_action = sorted;
  _INMAP_ACTION* previous = nullptr;
  for (_INMAP_ACTION* x = sorted; x; x = x->next) {
    x->previous = previous;
    previous = x;
  }
  map->last_action = previous;
}

int32_t inmap_MapBind(_INMAP* map, const _ACTION_DEF* table, const char* report_path) {
  if (!map) return -1;
  // Old matches are cleared first, so an action that the given table lacks ends without a handler
  // even if an earlier call had found one.
  for (_INMAP_ACTION* a = map->first_action; a; a = a->next) {
    a->number = -1;
    a->flag = 0;
    a->handler = nullptr;
  }
  if (table)
    for (const _ACTION_DEF* d = table; d->name; ++d) {
      _INMAP_ACTION* a = inmap_ActionFind(map, d->name);
      if (!a) continue;
      a->number = d->number;
      a->flag = d->flag;
      a->handler = d->handler;
    }
  if (!report_path) return 0;
  _EFILE* f = efile_Open(report_path, EFILE_WRITE | EFILE_CREATE);
  if (!f) return 0;  // the report is skipped; the map works
  report_line(f, "//#################################################");
  report_line(f, "//  RUN-TIME INPUT MAPPING REPORT");
  report_line(f, "//#################################################");
  report_line(f, "");
  report_line(f, "// ACTIONS THAT ARE SUPPORTED AND MAPPED");
  for (_INMAP_ACTION* a = map->first_action; a; a = a->next)
    if (a->handler) report_line(f, a->name);
  report_line(f, "");
  report_line(f, "// ACTIONS THAT ARE NOT SUPPORTED BUT MAPPED");
  for (_INMAP_ACTION* a = map->first_action; a; a = a->next)
    if (!a->handler) report_line(f, a->name);
  // Without a table there is nothing to compare, so this section is left out and every action has
  // been listed as not supported.
  if (table) {
    report_line(f, "");
    report_line(f, "// ACTIONS THAT ARE SUPPORTED BUT NOT MAPPED");
    for (const _ACTION_DEF* d = table; d->name; ++d)
      if (!inmap_ActionFind(map, d->name)) report_line(f, d->name);
  }
  efile_Close(f);
  return 0;
}

// Drops button 1, moves 2 to 1 and 3 to 2, copies 4 to 3, then turns 4 into CTRL. The order
// matters: if 3 went to 2 before 2 had gone to 1, the next move would carry both to 1.
void inmap_CtrlFixup() {
  _INMAP* map = inmap_Current;
  if (!map) return;
  constexpr int32_t b1 = 15, b2 = 16, b3 = 17, b4 = 18;
  for (_INMAP_INPUT* b = map->first_input; b;) {
    _INMAP_INPUT* next = b->next;
    if (b->kind == INMAP_JOYSTICK && b->code == b1) inmap_InputRemove(b);
    b = next;
  }
  // Moves every binding of one button to another: a new binding at the end, the old one removed.
  auto move = [map](int32_t from, int32_t to) {
    // New bindings go to the end of the list, so the count taken beforehand keeps the walk to
    // those that were there at the start.
    const int32_t count = map->input_count;
    _INMAP_INPUT* b = map->first_input;
    for (int32_t i = 0; i < count && b; ++i) {
      _INMAP_INPUT* next = b->next;
      if (b->kind == INMAP_JOYSTICK && b->code == from) {
        inmap_InputAdd(b->action, b->kind, b->type, to, b->modifiers, b->hold);
        inmap_InputRemove(b);
      }
      b = next;
    }
  };
  move(b2, b1);
  move(b3, b2);
  {
    // Button 4 is copied and not moved, because the last step still needs its old bindings to know
    // which stick types get a CTRL button.
    const int32_t count = map->input_count;
    _INMAP_INPUT* b = map->first_input;
    for (int32_t i = 0; i < count && b; ++i, b = b->next)
      if (b->kind == INMAP_JOYSTICK && b->code == b4)
        inmap_InputAdd(b->action, b->kind, b->type, b3, b->modifiers, b->hold);
  }
  _INMAP_ACTION* ctrl = inmap_ActionFind(map, "CTRL");
  const bool added = !ctrl;
  if (!ctrl) ctrl = inmap_ActionAdd(map, "CTRL", -1, 1, nullptr);
  if (!ctrl) return;
  {
    const int32_t count = map->input_count;
    _INMAP_INPUT* b = map->first_input;
    for (int32_t i = 0; i < count && b; ++i) {
      _INMAP_INPUT* next = b->next;
      // Bindings already under CTRL are left alone, as they would only be replaced by others of
      // the same button.
      if (b->kind == INMAP_JOYSTICK && b->code == b4 && b->action != ctrl) {
        inmap_InputAdd(ctrl, INMAP_JOYSTICK, b->type, b4, 0, 1);
        inmap_InputRemove(b);
      }
      b = next;
    }
  }
  // A CTRL action made here has no handler until the map is bound again. That also rewrites the
  // report.
  if (added) inmap_MapBind(map, inmap_ActionTable, INMAP_REPORT);
}

_INMAP* inmap_Load() {
  // A second call hands back the loaded map without reading the file or the settings again;
  // inmap_Free has to come first for a fresh load.
  if (inmap_Current) return inmap_Current;
  _INMAP* map = inmap_MapRead(app_Profile.input_map_file);
  // A file of another version is dropped whole, the player's own bindings with it, and the
  // defaults are written over it below.
  if (map && map->version != INMAP_VERSION) {
    inmap_MapFree(map);
    map = nullptr;
  }
  if (!map) {
    map = inmap_MapCreate(inmap_BuiltInDefaults);
    const _INMAP_DEFAULT* extra = class_defaults();
    if (map && extra && inmap_DefaultsApply(map, extra) < 0) {
      inmap_MapFree(map);
      map = nullptr;
    }
    if (!map) return nullptr;
    // A map made from defaults has no version yet. Written without one, the file would be turned
    // down at the next load.
    map->version = INMAP_VERSION;
    map->threshold = INMAP_THRESHOLD;
    inmap_ActionsSort(map);
    inmap_MapWrite(map, app_Profile.input_map_file);
  }
  // The map becomes current only once it is complete, so a failed load leaves inmap_Current null.
  inmap_Current = map;
  inmap_MapBind(map, inmap_ActionTable, INMAP_REPORT);
  ejoy_State.dead_throttle = map->threshold;
  inmap_KeyboardTypeSet(0);
  inmap_JoystickTypeSet(settings_Current.joystick_type);
  inmap_Enables.keyboard = 1;
  inmap_Enables.joystick = settings_Current.joystick_enabled ? 1 : 0;
  inmap_Enables.rudder = settings_Current.rudder ? 1 : 0;
  // The throttle word reads yes (0), no (1) or reverse (2).
  inmap_Enables.throttle = settings_Current.throttle != 1 ? 1 : 0;
  return map;
}

void inmap_Free() {
  if (!inmap_Current) return;
  // Uninstalling comes first, while the bindings still exist.
  inmap_Install(nullptr);
  inmap_MapFree(inmap_Current);
  inmap_Current = nullptr;
}
