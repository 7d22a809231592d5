// Input maps: the map records, the per-tick input record, installing and firing, the map file, the defaults and
// the report.
#pragma once
#include <cstdint>

#include "shell/input_packet.h"

struct _INMAP;
struct _INMAP_ACTION;
struct _INMAP_INPUT;
struct _ACTION_DEF;

typedef void (*INMAP_HANDLER)(float value);

// Device kinds of a binding.
constexpr int32_t INMAP_KEYBOARD = 1;
constexpr int32_t INMAP_MOUSE = 2;
constexpr int32_t INMAP_JOYSTICK = 3;
// Modifier flags of a binding.
constexpr uint32_t INMAP_CTRL = 1;
constexpr uint32_t INMAP_SHIFT = 2;
constexpr uint32_t INMAP_ALT = 4;
// The version a loaded map must carry, and the throttle threshold of a map made in memory.
constexpr int32_t INMAP_VERSION = 55;
constexpr int32_t INMAP_THRESHOLD = 0x400;
// Events in the pool of an installed map.
constexpr int32_t INMAP_EVENTS = 20;
// Virtual inputs of the joystick device.
constexpr int32_t INMAP_JOY_INPUTS = 31;
// Keyboard and joystick types.
constexpr int32_t INMAP_KEYBOARD_TYPES = 1;
constexpr int32_t INMAP_JOYSTICK_TYPES = 13;

// One map (named block "_INMAP").
struct _INMAP {
  _INMAP_ACTION* first_action;
  _INMAP_ACTION* last_action;
  int32_t action_count;
  _INMAP_INPUT* first_input;  // every binding of every action
  _INMAP_INPUT* last_input;
  int32_t input_count;
  int32_t version;    // 0 when made; a loaded map must carry 55
  int32_t threshold;  // throttle threshold, 1/65536 of the travel, 0..0xffff
};

// One named action (named block "_INMAP_ACTION"; its name in "_INMAP_ACTION name").
struct _INMAP_ACTION {
  _INMAP_ACTION* previous;
  _INMAP_ACTION* next;
  _INMAP* map;
  char* name;
  int32_t number;  // -1 until bound
  int32_t flag;    // 1: meant to be held
  INMAP_HANDLER handler;
  _INMAP_INPUT* first_input;  // the action's own bindings
  _INMAP_INPUT* last_input;
  int32_t input_count;
};

// One binding (named block "_INMAP_INPUT").
struct _INMAP_INPUT {
  _INMAP_INPUT* previous;  // in the map's list
  _INMAP_INPUT* next;
  _INMAP* map;
  _INMAP_INPUT* action_previous;  // in the action's list
  _INMAP_INPUT* action_next;
  _INMAP_ACTION* action;
  int32_t kind;  // 1 keyboard, 2 mouse, 3 joystick; anything else is stored as 0
  int32_t type;  // keyboard or joystick type
  int32_t code;  // virtual key 0..255, joystick input 0..30, mouse 0..2
  uint32_t modifiers;
  int32_t hold;
};

// A default binding row; a table ends with a row whose name is null.
struct _INMAP_DEFAULT {
  const char* action;
  int32_t kind;
  int32_t type;
  int32_t code;
  uint32_t modifiers;
  int32_t hold;
};

// input_flags bits of the look and view actions (the others are the record's own, shell/input_packet.h).
enum : uint32_t {
  INPUT_LOOK_UP = 0x80,
  INPUT_LOOK_DOWN = 0x100,
  INPUT_LOOK_LEFT = 0x200,
  INPUT_LOOK_RIGHT = 0x400,
  INPUT_VIEW_FORWARD = 0x400000,
  INPUT_VIEW_BACKWARD = 0x800000,
  INPUT_VIEW_LEFT = 0x1000000,
  INPUT_VIEW_RIGHT = 0x2000000,
};
// Clears the record as every tick begins: zeros, no hot spot, the cleared flags.
void inmap_PacketClear();

// The loaded map, or null.
extern _INMAP* inmap_Current;
// 1 while the program is not the active application: presses are ignored (the window procedure sets it).
extern int32_t inmap_Inactive;

// The device enables (1 until a map is loaded; inmap_Load copies the last three from the settings).
struct _INMAP_ENABLES {
  int32_t keyboard;
  int32_t joystick;
  int32_t rudder;
  int32_t throttle;
};
extern _INMAP_ENABLES inmap_Enables;

// Run time.
// Installs the map for play (uninstalling one first); null uninstalls.
void inmap_Install(_INMAP* map);
// Key table 0 none, 1 every key, 2 without the typing keys, 3 without the arrows and C; others give 0.
void inmap_KeyModeSet(int32_t mode);
int32_t inmap_KeyMode();
void inmap_KeyboardTypeSet(int32_t type);
void inmap_JoystickTypeSet(int32_t type);
int32_t inmap_KeyboardType();
int32_t inmap_JoystickType();
// The device watchdogs: one call per physical press (no auto-repeat) and per release.
void inmap_KeyEvent(uint32_t key, int32_t down);
void inmap_JoystickEvent(int32_t input, int32_t down);
// Clears the modifier action states and returns every event to the free list.
void inmap_EventsReset();
void inmap_EventsFire(_INMAP* map);
// Once per tick (the frame input step): fires the events of the loaded map and sets the modifier bits.
void inmap_Poll();
// The modifier actions' states, set when CTRL, SHIFT or ALT fire; cleared at every poll.
void inmap_ModifierActionSet(uint32_t modifier);
// Events in the free, pressed and held lists.
int32_t inmap_EventCount(int32_t list);
constexpr int32_t INMAP_LIST_FREE = 0, INMAP_LIST_PRESSED = 1, INMAP_LIST_HELD = 2;

// Maps and their records. Every operation given a null map, action, binding, name or table answers -1 or null
// (0 where it adds nothing).
_INMAP* inmap_MapCreate(const _INMAP_DEFAULT* table);
void inmap_MapFree(_INMAP* map);
_INMAP_ACTION* inmap_ActionFind(_INMAP* map, const char* name);
_INMAP_ACTION* inmap_ActionAdd(_INMAP* map, const char* name, int32_t number, int32_t flag, INMAP_HANDLER handler);
_INMAP_INPUT* inmap_InputAdd(_INMAP_ACTION* action, int32_t kind, int32_t type, int32_t code, uint32_t modifiers,
                             int32_t hold);
int32_t inmap_InputRemove(_INMAP_INPUT* input);
int32_t inmap_ActionInputsRemove(_INMAP* map, const char* name, int32_t kind, int32_t type);
int32_t inmap_ActionDefaultsApply(_INMAP* map, const char* name, int32_t kind, int32_t type,
                                  const _INMAP_DEFAULT* table);
int32_t inmap_DefaultsApply(_INMAP* map, const _INMAP_DEFAULT* table);
int32_t inmap_UnboundActionsRemove(_INMAP* map);
// Sorts the map's bindings (kind, code, type ascending, modifiers and hold descending) and its actions by name.
void inmap_InputsSort(_INMAP* map);
void inmap_ActionsSort(_INMAP* map);
// Binds the map's actions to the table by name and writes the report when a path is given.
int32_t inmap_MapBind(_INMAP* map, const _ACTION_DEF* table, const char* report_path);
// Joystick buttons 1-3 moved down one, button 4 made the CTRL action (HOLD), on the loaded map.
void inmap_CtrlFixup();

// The file.
_INMAP* inmap_MapRead(const char* path);
int32_t inmap_MapParse(_INMAP* map, const char* text, int32_t length);
int32_t inmap_MapWrite(_INMAP* map, const char* path);
// The loaded map, or the product file read (version 55) or rebuilt from the defaults; bound, with the report.
_INMAP* inmap_Load();
// Uninstalls and frees the loaded map.
void inmap_Free();
// The report's name beside the program.
constexpr const char* INMAP_REPORT = "_inptmap.txt";

// The vocabulary.
struct _INMAP_INPUT_NAME {
  const char* name;
  int32_t text;
  int32_t kind;
  int32_t code;
};
// The first row of the (kind, code) pair, or null; the first row of a name (case ignored), or null.
const _INMAP_INPUT_NAME* inmap_InputFind(int32_t kind, int32_t code);
const _INMAP_INPUT_NAME* inmap_InputFindName(const char* name);
struct _INMAP_TYPE_NAME {
  const char* name;
  int32_t text;
  int32_t type;
};
extern const _INMAP_TYPE_NAME inmap_KeyboardTypes[INMAP_KEYBOARD_TYPES];
extern const _INMAP_TYPE_NAME inmap_JoystickTypes[INMAP_JOYSTICK_TYPES];

// The built-in default bindings and the flyable class's (the class record points at the second).
extern const _INMAP_DEFAULT inmap_BuiltInDefaults[];
extern const _INMAP_DEFAULT inmap_ZephrClassDefaults[];
int32_t inmap_DefaultsCount(const _INMAP_DEFAULT* table);

// The readable names "INPUTMAP.BIN": 0, or -1 when it cannot be loaded (a loaded one is freed first).
int32_t inmap_TextLoad();
void inmap_TextFree();
// The readable name of text number n, or null while the names are not loaded or the entry is missing or empty.
const char* inmap_Text(int32_t number);
// The binding's input text ("HOLD CTRL + SHIFT + F1") and action text: 0, or -1 with both empty.
int32_t inmap_BindingText(const _INMAP_INPUT* input, char* input_text, int32_t input_size, char* action_text,
                          int32_t action_size);
// The key help's rows: the loaded map's bindings (in list order) of the current keyboard type and the current
// joystick type; row i's binding texts, false when row i does not exist or its texts cannot be made.
int32_t inmap_HelpRowCount();
bool inmap_HelpRow(int32_t i, char* input_text, int32_t input_size, char* action_text, int32_t action_size);
