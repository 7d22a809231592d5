// Aircraft types and classes: the two registries, class selection and the instance, the slot dispatchers, and the
// player description with its wire form.
#pragma once
#include <cstdint>

#include "flight/model/fm_params.h"
#include "shell/fix.h"
#include "shell/fvec.h"

struct _INPUT_PACKET;

struct _PLANE_CLASS;
struct _PLAYER_DESCRIPTION;
typedef void (*PLANE_DESCRIBE_ROUTINE)(const _PLANE_CLASS* plane_class);
// A type's loadout routine: the received description and the two loadout descriptions of a player slot.
typedef void (*PLANE_LOADOUT_ROUTINE)(const _PLAYER_DESCRIPTION* received, _PLAYER_DESCRIPTION* first,
                                      _PLAYER_DESCRIPTION* second);

// Registry flag: the record is linked.
constexpr uint32_t PLANE_LINKED = 0x1;
constexpr int32_t PLANE_NAME = 16;

// Type ids.
enum : int32_t { PLANE_TYPE_VRX = 0, PLANE_TYPE_ZEPHR = 1, PLANE_TYPE_TLX = 2 };

// An airframe a player may bring, its weapon mounts and its multiplayer loadouts.
struct _PLANE_TYPE {
  int32_t id;
  char name[PLANE_NAME];       // matched against a description's plane_class_name
  char mount_pak[PLANE_NAME];  // rack model of empty mounts
  char rail_pak[PLANE_NAME];
  int32_t kind;                      // capture-the-flag side by aircraft: 1 first team, 2 second, 0 none
  PLANE_LOADOUT_ROUTINE deathmatch;  // may be null
  PLANE_LOADOUT_ROUTINE capture_flag;
  _PLANE_TYPE* prev;
  _PLANE_TYPE* next;
  uint32_t flags;                        // PLANE_LINKED
  int32_t index;                         // position in the registry, -1 while unlinked
  const int32_t* mount_list;             // model part indices of the mounts, ended by -1; or null
  const char (*pylon_paks)[PLANE_NAME];  // pylon_pak_count names, or null
  int32_t pylon_pak_count;
};

// The routine slots of a class, in slot order; a null slot is skipped by its caller.
struct _PLANE_CLASS_SLOTS {
  void (*models)();                                 // loads the class's extra models (plane_LoadClassModels)
  void (*init)();                                   // with the new instance current (plane_SelectClass)
  void (*shutdown)();                               // before the instance is freed (plane_ReleaseInstance)
  void (*reset)();                                  // prepares the instance for a flight (plane_Reset)
  void (*flight_step)(const _INPUT_PACKET* input);  // one tick of the aircraft under the input (plane_Step)
  void (*debug_axes)();                             // plane_DrawDebugAxes
  void (*debug_page)();                             // plane_DrawDebugPage
  void (*pose_parts)();                             // plane_PoseParts
  void (*refuel)();                                 // plane_Refuel
  void (*repair)();                                 // plane_Repair
  void (*flight_data)();                            // plane_DrawFlightData
  void (*set_canopy)(int32_t open);                 // plane_SetCanopy: nonzero opens
  void (*autopilot_text)();                         // plane_ShowAutopilotMode
  void (*sight_ray)();                // sets Plane.sight_ray_enabled to enable the ray (plane_EnableSightRay)
  void (*weapon_selected)();          // plane_WeaponSelected
  void (*cockpit_load)();             // loads the cockpit art
  void (*cockpit_free)();             // frees it
  void (*cockpit_reset)();            // restarts the cockpit
  void (*panels_repaint)();           // repaints and uploads every panel
  void (*panel_paint)();              // repaints the current panel
  void (*nav_overlay)();              // the navigation overlay
  void (*hud_draw)();                 // the HUD
  void (*view_switch)(int32_t mode);  // the cockpit's view change: 1 the screen rectangle, 2 the glass texture
  void (*hud_glass_layer)();          // the per-frame HUD-glass layer
  void (*map_markers)();              // the map's markers
  void (*map_own_symbol)();           // the map's own-aircraft symbol
};

// Indices of the class's pak names.
enum : int32_t {
  PLANE_PAK_MODEL = 0,
  PLANE_PAK_ALTERNATE = 1,
  PLANE_PAK_COCKPIT_DAY = 2,
  PLANE_PAK_COCKPIT_NIGHT = 3,
  PLANE_PAK_GLASS = 4,
  PLANE_PAK_MOUNTS = 5,
  PLANE_PAKS = 7
};

// A flyable airframe.
struct _PLANE_CLASS {
  char name[PLANE_NAME];  // also the product's short name
  char paks[PLANE_PAKS][PLANE_NAME];
  uint32_t damage_mask;             // bit n: aircraft system n can fail
  PLANE_DESCRIBE_ROUTINE describe;  // fills the local PlayerDescription; may be null
  uint32_t instance_size;           // the size the class declares for its instance
  _PLANE_CLASS_SLOTS slots;
  int32_t trail[3];  // 0x400 and the two wing-tip mount part indices
  int32_t gun_weapon_type;
  int32_t gun_numbers[3];
  int32_t further_words[2];
  int32_t sound_sets[3];  // explosions and engine events, cockpit warnings, radio calls
  _PLANE_CLASS* prev;
  _PLANE_CLASS* next;
  uint32_t flags;  // PLANE_LINKED
  int32_t index;
  const void* default_bindings;  // the class's built-in input bindings, or null
  float throttle_detents[17];
  float stick_limits[6];
  const _FM_PARAMS* params;  // the flight-parameter block that the reset copies
};

// The description of the aircraft and loadout a player brings (1340 bytes on the wire).
constexpr int32_t PLANE_DESC_PANELS = 8;
constexpr int32_t PLANE_DESC_MOUNTS = 24;
constexpr int32_t PLANE_DESC_WIRE_SIZE = 1340;
struct _LOADOUT_PANEL_DESC {
  int32_t weapon_type, count, initial_count, refire_interval;
};
struct _LOADOUT_MOUNT_DESC {
  int32_t part_index;
  char pak_name[16];
  int32_t weapon_type;  // -1 for an empty rack
  int32_t count, count2;
  float fuel, fuel2, mass;
  int32_t flag;
};
struct _PLAYER_DESCRIPTION {
  char plane_class_name[16];
  char plane_pak_filename[16];
  char plane_alt_pak_filename[16];
  uint32_t reserved;
  int32_t num_ordnance_panels;
  int32_t num_ordnance_mounts;
  _LOADOUT_PANEL_DESC ordnance_panel_description[PLANE_DESC_PANELS];
  _LOADOUT_MOUNT_DESC ordnance_mount_description[PLANE_DESC_MOUNTS];
};
extern _PLAYER_DESCRIPTION PlayerDescription;

// The wire form, field by field, little-endian.
void plane_EncodeDescription(const _PLAYER_DESCRIPTION& description, uint8_t out[PLANE_DESC_WIRE_SIZE]);
// A received description: counts clamped to 0..8 and 0..24, names ending within 16 characters, entries whose
// weapon type lies outside -1..38 (mounts) or 0..38 (panels) dropped.
void plane_DecodeDescription(const uint8_t in[PLANE_DESC_WIRE_SIZE], _PLAYER_DESCRIPTION* description);
constexpr int32_t PLANE_WEAPON_TYPES = 39;

// The registries' globals.
struct _PLANE_LIST_TYPES {
  _PLANE_TYPE* head;
  _PLANE_TYPE* tail;
  int32_t count;
};
struct _PLANE_LIST_CLASSES {
  _PLANE_CLASS* head;
  _PLANE_CLASS* tail;
  int32_t count;
};
struct _PLANE_GLOBALS {
  _PLANE_LIST_TYPES types;
  _PLANE_LIST_CLASSES classes;
  _PLANE_TYPE* const* built_in_types;     // null-ended; set by the program before plane_RegistryInit
  _PLANE_CLASS* const* built_in_classes;  // null-ended
  _PLANE_CLASS current_class;             // a copy of the selected class record
  int32_t initialised;                    // the registries are linked
  _PLANE* instance;                       // the current instance, or null
  void (*one_shot_hook)();                // run once after the next flight step
  _FFRAME sight_frame;                    // start (metres) and forward axis of the sight ray
  int32_t sight_ray_enabled;
  int32_t sight_hit_flag;
  _FIX_VECTOR sight_hit;  // world units
};
extern _PLANE_GLOBALS Plane;

// Registries.
void plane_RegistryInit();
void plane_RegistryShutdown();
void plane_RegisterType(_PLANE_TYPE* type);
void plane_RegisterClass(_PLANE_CLASS* plane_class);
void plane_UnregisterType(_PLANE_TYPE* type);
void plane_UnregisterClass(_PLANE_CLASS* plane_class);
void plane_UnregisterAllTypes();
void plane_UnregisterAllClasses();
void plane_RenumberTypes();
void plane_RenumberClasses();
// The first registered record of that exact name (case-sensitive), or null.
_PLANE_TYPE* plane_FindType(const char* name);
_PLANE_CLASS* plane_FindClass(const char* name);
// The kind of the named type, 0 when there is none.
int32_t plane_TypeKindByName(const char* name);

// Selection: releases the old instance, allocates the class's ("_PLANE"), makes the class current and runs its
// init and cockpit-load slots. Null for a null class or when the allocation fails.
_PLANE* plane_SelectClass(_PLANE_CLASS* plane_class);
// Runs the shutdown and cockpit-free slots of the instance's class, then frees the instance.
void plane_ReleaseInstance();

// Slot dispatchers over Plane.current_class.
void plane_LoadClassModels();
void plane_Reset();
void plane_Step(const _INPUT_PACKET* input);
void plane_DrawDebugAxes();
void plane_DrawDebugPage();
void plane_PoseParts();
void plane_Refuel();
void plane_Repair();
void plane_DrawFlightData();
void plane_SetCanopy(int32_t open);
void plane_ShowAutopilotMode();
void plane_EnableSightRay();
void plane_WeaponSelected();

// The sight ray: when the class's slot enables it, steps of 10 m along Plane.sight_frame's forward
// axis, at most 800, until the terrain under a step is as high as the point; the hit (at the
// terrain's height) goes into Plane.sight_hit. 1 on a hit, else 0 (and the hit flag cleared).
int32_t plane_SightRay();
int32_t plane_SightRayCall();
// While the simulation is frozen with the position tweak on: the stick moves or turns the player's
// aircraft (ALT: right and back; 0x4: roll and down; otherwise yaw and pitch; 0x2 holds it still).
void plane_TweakPosition(const _INPUT_PACKET* input);

// The loadouts a server gives a joining player outside mission mode: both loadout descriptions' counts are
// cleared, then the loadout routine of the type named by the received description runs.
void acft_BuildDeathmatchLoadout(const _PLAYER_DESCRIPTION* received, _PLAYER_DESCRIPTION* first,
                                 _PLAYER_DESCRIPTION* second);
void acft_BuildCtfLoadout(const _PLAYER_DESCRIPTION* received, _PLAYER_DESCRIPTION* first, _PLAYER_DESCRIPTION* second);
