// The level's shared records: region and time of day, the model slot table, the effect models, the level's
// object lists and the world state. The flight layer's level module fills them; world objects read them.
#pragma once
#include <cstdint>

#include "world/dcb.h"
#include "world/orf.h"

struct _TEXT_RESOURCE;

// A kind list of the level: object pointers up to a capacity.
constexpr int32_t LEVEL_KIND_LIST_MAX = 256;
struct _LEVEL_KIND_LIST {
  int32_t capacity;
  int32_t count;
  DCB* items[LEVEL_KIND_LIST_MAX];
};

// A loaded model and the slot it occupies.
struct _LEVEL_MODEL_PAIR {
  _PAK_HEADER* model;
  int32_t slot;
};
// Entries of Level.effect_models, in load order: twenty effects, fifteen seat models, then the sun or the moon.
enum : int32_t {
  LEVEL_FX_PAPER = 0,
  LEVEL_FX_HUSK1 = 1,
  LEVEL_FX_HUSK2 = 2,
  LEVEL_FX_HUSK3 = 3,
  LEVEL_FX_HUSK4 = 4,
  LEVEL_FX_FLAK = 5,
  LEVEL_FX_EX1 = 6,
  LEVEL_FX_EX2 = 7,
  LEVEL_FX_EX6 = 10,
  LEVEL_FX_DEBRIS = 11,
  LEVEL_FX_FSMOKE = 13,
  LEVEL_FX_FLAMES = 16,
  LEVEL_FX_SPLASH1 = 17,
  LEVEL_FX_SPLASH3 = 18,
  LEVEL_FX_SPLASH2 = 19,
  LEVEL_FX_SEATS = 20,
  LEVEL_FX_SKY_BODY = 35
};
constexpr int32_t LEVEL_EFFECT_MODELS = 36;
constexpr int32_t LEVEL_MODEL_SLOTS = 256;
constexpr int32_t LEVEL_MODEL_NAME = 16;  // a slot's file name, NUL included
constexpr int32_t LEVEL_STATICS_MAX = 700;
constexpr int32_t LEVEL_WORLD_STATE = 2832;
constexpr int32_t LEVEL_DESTROYED_STATE = 512;  // offset of the destroyed-object bytes

struct _LEVEL {
  _LEVEL_MISSION mission;
  _PAK_HEADER* model_slots[LEVEL_MODEL_SLOTS];
  char model_names[LEVEL_MODEL_SLOTS][LEVEL_MODEL_NAME];  // empty for slots filled by number
  int32_t slot_counter;                                   // the next slot level_LoadPak fills
  int32_t first_mission_slot;                             // the base of a level object's model index
  _LEVEL_MODEL_PAIR effect_models[LEVEL_EFFECT_MODELS];
  DCB* static_list[LEVEL_STATICS_MAX];  // the server's statics in spawn order
  int32_t static_count;
  _LEVEL_KIND_LIST sam_list;  // "SAM List"
  _LEVEL_KIND_LIST bomb_target_list;
  _LEVEL_KIND_LIST object_table;
  _LEVEL_KIND_LIST base_marker_list;
  _LEVEL_KIND_LIST wild_weasel_list;
  _LEVEL_KIND_LIST lased_target_list;
  int32_t bomb_targets;                          // enemy objects with list bit 0x04 are listed while set
  int32_t quick_mission;                         // destroyed statics are not remembered in a quick mission
  int32_t keep_state;                            // a quick mission keeps the saved world state
  uint8_t world_state[LEVEL_WORLD_STATE];        // live
  uint8_t saved_world_state[LEVEL_WORLD_STATE];  // saved
};
extern _LEVEL Level;

// Region (0-based; -1 = not yet chosen), time of day (0-based; 0 is day) and the night flag.
extern int32_t const& level_Region;
extern int32_t const& level_TimeOfDay;
extern int32_t const& level_Night;
void level_SetRegion(int32_t region);
void level_SetTimeOfDay(int32_t time_of_day);
void level_SetNight(int32_t night);
// The level's mission file, its tile-map file and the start-up mission given by the command line or the front end.
constexpr int32_t LEVEL_FILE_NAME = 80;
extern char level_MissionFile[LEVEL_FILE_NAME];
extern char level_RefFile[LEVEL_FILE_NAME];
extern char level_StartupMission[LEVEL_FILE_NAME];
// The server half's load duration in clock ticks.
extern uint32_t level_LoadDuration;

// The second game text table, which a server without a local client loads, or null.
extern _TEXT_RESOURCE* bin_GameStrings2;

// Clears the level globals: region -1, empty lists with their capacities.
void level_ResetGlobals();

// Empties the terrain's per-block static-object lists and the frame's object grid (the
// client's shutdown; the tables themselves stay allocated with the level).
void level_ClearTerrainTables();
