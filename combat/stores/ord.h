// The ordnance manager: the player's store inventory as panels (one per weapon type carried), mounts (one per
// loaded station) and the cache of the store model files the mounts use.
#pragma once
#include <cstdint>

#include "shell/elist.h"

struct _PAK_HEADER;
struct _PAK_MESH;
struct _PAK_PART;
struct _ORDNANCE_MANAGER;
struct _ORDNANCE_MOUNT;

// A panel ("_ORDNANCE_PANEL"): what the pilot selects and fires.
struct _ORDNANCE_PANEL {
  _ORDNANCE_PANEL* previous;
  _ORDNANCE_PANEL* next;
  _ORDNANCE_MANAGER* manager;
  int32_t id;                      // position in the panel list (what the weapon commands number)
  int32_t weapon_type;             // 0..38
  int32_t count;                   // rounds on board: the internal count and the counts of its mounts
  float fuel_sum, mass_sum;        // kg of its loaded mounts
  int32_t refire_interval;         // ticks between two releases
  int32_t internal_count;          // rounds carried without a mount
  int32_t initial_internal_count;  // refill value
  int32_t last_release;            // tick of the last release; the creation tick at first
  _ORDNANCE_MOUNT* mount_head;     // its mounts, linked through their panel links
  _ORDNANCE_MOUNT* mount_tail;
  int32_t mount_count;
};

// A model cache node ("_ORDNANCE_PAK"), sized for its name. The model's memory lies in the memory pool between the
// two markers, which the client's level clean-up releases (ord_ReleaseModelMemory).
struct _ORDNANCE_PAK {
  _ORDNANCE_PAK* previous;
  _ORDNANCE_PAK* next;
  _ORDNANCE_MANAGER* manager;
  int32_t id;
  char* name;  // points at name_text
  _PAK_HEADER* model;
  void* front_marker;  // "ORDNANCE_PAK ANCHOR FRONT", taken just before the load
  void* back_marker;   // "ORDNANCE_PAK ANCHOR BACK", just after
  char name_text[1];   // the file name and its terminator
};

// A mount ("_ORDNANCE_MOUNT"): one store position on the aircraft.
struct _ORDNANCE_MOUNT {
  _ORDNANCE_MOUNT* previous;
  _ORDNANCE_MOUNT* next;
  _ORDNANCE_MANAGER* manager;
  _ORDNANCE_PANEL* panel;  // of its weapon type; null for a rack or when no panel existed at creation
  _ORDNANCE_MOUNT* panel_previous;
  _ORDNANCE_MOUNT* panel_next;
  _ORDNANCE_PAK* pak;  // the cache node of its model file, null without one
  int32_t id;
  int32_t station;           // model-part code of its position on the aircraft
  _PAK_HEADER* store_model;  // its own copy of the model, null without a file
  int32_t weapon_type;       // 0..38, -1 for an empty rack
  int32_t count, initial_count;
  float fuel, initial_fuel;    // kg
  float weight;                // kg
  int32_t flag;                // 0 or 1, copied by the launch senders
  float arm;                   // lateral position, metres
  _PAK_PART* model_part;       // the aircraft part that shows the store while it is put in
  _PAK_MESH* saved_part_mesh;  // that part's model before
  int32_t release_time;        // tick of the last release; the creation tick at first
};

// The manager ("_ORDNANCE_MANAGER"); fuel, mass and weight in kg, arms in metres.
struct _ORDNANCE_MANAGER {
  ELIST<_ORDNANCE_PANEL> panels;
  ELIST<_ORDNANCE_PAK> paks;
  ELIST<_ORDNANCE_MOUNT> mounts;
  float internal_fuel;          // in the aircraft's own tanks
  float initial_internal_fuel;  // its refill value
  float pods_fuel;              // of the loaded mounts
  float total_fuel;             // internal + pods
  float mass;                   // weight + fuel of the loaded mounts
  float balance;                // (weight + fuel) x arm of the loaded mounts
};

// The current manager, null when there is none. Exactly one is current at a time.
_ORDNANCE_MANAGER* ord_Current();
// The current manager's serial (1, 2, ... in the order made), 0 when there is none.
uint32_t ord_CurrentSerial();

// Destroys the current manager, makes a new zeroed one current; null when the heap refuses.
_ORDNANCE_MANAGER* ord_CreateManager();
// Destroys the current manager's mounts, panels and paks in that order, then the manager.
void ord_DestroyManager();

// Creates or updates the panel of a type (a -1 argument of a type 0..38 takes the type's default); null without a
// manager or when the heap refuses. An update keeps the last release time.
_ORDNANCE_PANEL* ord_SetPanel(int32_t type, int32_t count, int32_t initial, int32_t refire);
void ord_DestroyPanel(_ORDNANCE_PANEL* panel);
// The first panel of the type; null for -1 or without a manager.
_ORDNANCE_PANEL* ord_PanelByType(int32_t type);
// Orders the panels by (category, type index) and renumbers them: the cannon first.
void ord_SortPanels();

// The model cache: a name already cached (compared without regard to case) is found, else loaded; null for an
// empty name, without a manager, when the heap refuses or when the model does not load.
_ORDNANCE_PAK* ord_LoadPak(const char* name);
_ORDNANCE_PAK* ord_FindPak(const char* name);
// Destroys the mounts that use it and the node; the model's memory stays between the markers.
void ord_DestroyPak(_ORDNANCE_PAK* pak);
// Releases the pool range of every cache node of the current manager and forgets their models and the mounts' copies
// of them (the client's level clean-up, before the level's memory goes).
void ord_ReleaseModelMemory();
// No current manager, as a new process starts, without freeing the one of a run that ended in a flight (its blocks
// went with that run's heap and pools).
void ord_ForgetRunState();

// A mount; a type outside 0..38 becomes -1, the flag is clamped to 0..1. It joins its type's panel when one exists.
// Null without a manager or when the heap refuses.
_ORDNANCE_MOUNT* ord_CreateMount(int32_t station, const char* model_file, int32_t type, int32_t count,
                                 int32_t initial_count, float fuel, float initial_fuel, float weight, int32_t flag);
// An empty rack: type -1, count 1, no fuel, flag 0.
_ORDNANCE_MOUNT* ord_CreateRackMount(int32_t station, const char* model_file, float weight);
// A store of a table type with the type's model, fuel and weight; a type outside 0..38 gives an empty mount.
_ORDNANCE_MOUNT* ord_CreateWeaponMount(int32_t station, int32_t type, int32_t count, int32_t flag);
// Unlinks it from its panel (taking its count off) and the manager, frees its model copy and it; the mounts left are
// renumbered.
void ord_DestroyMount(_ORDNANCE_MOUNT* mount);
// Every mount's flag = value clamped to 0..1.
void ord_SetMountFlags(int32_t value);
