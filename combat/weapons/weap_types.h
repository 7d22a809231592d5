// The weapon types: the table of the 39 kinds of ordnance, their flag words and categories, the type being launched
// and the loading of their flight models for a level.
#pragma once
#include <cstdint>

struct _PAK_HEADER;

constexpr int32_t WEAP_TYPES = 39;

// Flag word bits (field 7).
enum : uint32_t {
  WEAP_GUN = 0x1,
  WEAP_AIR_TO_AIR = 0x2,
  WEAP_AIR_TO_GROUND = 0x4,
  WEAP_BOMB = 0x8,
  WEAP_FUEL_POD = 0x10,
  WEAP_MISSILE = 0x20,
  WEAP_SHORT_RANGE = 0x40,
  WEAP_LONG_RANGE = 0x80,
  WEAP_AIR_TARGETS = 0x100,
  WEAP_GROUND_TARGETS = 0x200,
  WEAP_SHIP_REACH = 0x400,
  WEAP_ACTIVE_RADAR = 0x800,
  WEAP_SEMI_ACTIVE = 0x1000,
  WEAP_ANTI_RADIATION = 0x2000,
  WEAP_INFRARED = 0x4000,
  WEAP_IMAGING_INFRARED = 0x8000,
  WEAP_TELEVISION = 0x10000,
  WEAP_LASER = 0x20000,
  WEAP_GPS = 0x40000,
  WEAP_GROUND_LIST = 0x80000,
  WEAP_LIST_BOMB_TARGETS = 0x100000,
  WEAP_LIST_RADAR_SITES = 0x200000,
  WEAP_LIST_SHIPS = 0x400000,
  WEAP_LIST_LASED = 0x800000,
  WEAP_GUIDED = 0x1000000,
  WEAP_SLEWING_SEEKER = 0x2000000,
};

// The categories of weap_Category: the stores panels are ordered by them.
enum : int32_t {
  WEAP_CAT_GUN = 0,
  WEAP_CAT_LONG_AIR = 1,
  WEAP_CAT_SHORT_AIR = 2,
  WEAP_CAT_LONG_GROUND = 3,
  WEAP_CAT_SHORT_GROUND = 4,
  WEAP_CAT_BOMB = 5,
  WEAP_CAT_FUEL_POD = 6,
  WEAP_CAT_OTHER = 7,
};

// The countermeasures a seeker is fooled by (field 43). Each world keeps its own lists of both kinds, so the record
// names the kind and the decoy test walks that list of the missile's own world.
enum : int32_t { WEAP_DECOYS_NONE = 0, WEAP_DECOYS_FLARES = 1, WEAP_DECOYS_CHAFF = 2 };

// A handler slot: works on the object the caller made current. A null slot is not called.
typedef void (*WEAP_HANDLER)();

// One weapon type, fields in the table's order. Angles are 25-bit binary angles, distances 1/4096 ft unless said,
// times in ticks (40 a second). Only model, model_slot and last_launch_time change at run time.
struct _WEAPON_TYPE {
  const char* name;          // 1: display and debug name
  const char* mount_model;   // 2: pak shown on a hardpoint, or null
  const char* flight_model;  // 3: pak of the object that flies after launch, or null
  int32_t index;             // 4: 0..38
  int32_t long_name_text;    // 5: game text of the long name
  int32_t short_name_text;   // 6: game text of the short name
  uint32_t flags;            // 7: WEAP_* bits
  _PAK_HEADER* model;        // 8: the flight model as loaded for the level
  int32_t model_slot;        // 9: its level model slot
  // 10-18: the handler slots.
  WEAP_HANDLER designate;           // the weapon becomes the player's current one
  WEAP_HANDLER update_targeting;    // every frame while current and ready
  WEAP_HANDLER draw_targeting;      // the weapon debug overlay
  WEAP_HANDLER seeker;              // every frame after update_targeting: sets the weapon mode
  WEAP_HANDLER in_flight;           // every frame of a missile past its top speed
  WEAP_HANDLER bomb_clear_targets;  // empties the player's target list (bombs)
  WEAP_HANDLER bomb_clear_target;   // clears the player's target (bombs)
  WEAP_HANDLER fire;                // the player presses the release
  WEAP_HANDLER jettison;            // drops the current store unfired
  int32_t reserved;                 // 19
  float weight;                     // 20: kg of one store
  float fuel;                       // 21: kg of fuel a pod carries
  int32_t damage;                   // 22
  int32_t damage_spread;            // 23: 16.16
  int32_t blast_size;               // 24: read by nothing
  int32_t bomb_reach_step;          // 25: a guided bomb's largest sideways correction per frame
  int32_t lifetime;                 // 26: frames after the motor starts
  int32_t refire_interval;          // 27: ticks between two releases
  int32_t range;                    // 28: units of 16 ft
  int32_t second_range;             // 29: read by nothing
  int32_t turn_limit;               // 30: angle per frame
  int32_t turn_growth;              // 31: angle per frame per frame
  int32_t seeker_cone;              // 32: half-angle
  float seeker_slew_step;           // 33: degrees per frame
  float gimbal_limit;               // 34: degrees
  float lock_tolerance;             // 35: degrees
  int32_t acceleration_step;        // 36
  int32_t top_speed;                // 37: 1/4096 ft per frame
  int32_t hit_value;                // 38: 1 missiles and bombs, 2 flak, 0 guns
  int32_t seeker_target_kinds;      // 39: 1 air, 2 ground, 3 both
  int32_t search_kinds;             // 40
  int32_t target_list_kinds;        // 41: 1 air, 64 ground
  int32_t warning_kind;             // 42: 1 infrared, 2 radar, 0 none
  int32_t decoy_list;               // 43: WEAP_DECOYS_*
  int32_t separation_time;          // 44: frames falling clear
  int32_t separation_accel;         // 45: per-frame acceleration of that fall
  int32_t launch_sound;             // 46: third key of the launch sound (33 + index)
  int32_t further[5];               // 47-51: read by nothing
  int32_t sound_gap;                // 52: ticks within which a launch continues the previous sound
  int32_t last_launch_time;         // 53: tick of this type's last launch sound
  int32_t further_54;               // 54: read by nothing
  int32_t default_count;            // 55: rounds a panel of the type holds by itself
  int32_t default_initial_count;    // 56
  int32_t system_hits;              // 57: systems one hit fails on the player's aircraft
};

// The record of a type, null outside 0..38.
const _WEAPON_TYPE* weap_Type(int32_t index);
// The type whose round is being launched, simulated or moved; null until one is selected. Never cleared.
extern const _WEAPON_TYPE* weap_Launching;
// Makes the type of the index the launching one; an index outside 0..38 leaves none.
void weap_SelectTypeByIndex(int32_t index);
// The player's current weapon type index, -1 for none.
extern int32_t weap_PlayerTypeIndex;

// The category (WEAP_CAT_*): 7 outside 0..38.
int32_t weap_Category(int32_t index);
// A type's flag word, its long and short name texts and its system hits; 0 outside 0..38.
uint32_t weap_TypeFlags(int32_t index);
int32_t weap_TypeNameText(int32_t index);
int32_t weap_TypeShortNameText(int32_t index);
int32_t weap_HitCount(int32_t index);

// Once per level, after the level's slots are reset: every type with a flight model gets it loaded into the next
// level model slot (level_LoadPak, which reports a failure itself); the others have their model and slot cleared.
void weap_LoadTypeModels();

// The table's run-time fields (8, 9 and 53), the launching type and the player's index as a new process has them,
// without freeing anything: a run that ended in a flight left the models in the memory that went with that run.
void weap_ForgetRunState();
