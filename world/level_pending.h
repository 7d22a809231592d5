// Stand-in: the level globals that the level loader owns; level loading (W2-06) replaces it.
// Level globals that the level loader owns (region, time of day, model slots, the level's
// object lists, the world state), held here until level loading arrives.
#pragma once
#include <cstdint>

#include "world/dcb.h"
#include "world/orf.h"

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
// Entries of Level.effect_models.
enum : int32_t { LEVEL_FX_PAPER = 0, LEVEL_FX_HUSK1 = 1, LEVEL_FX_HUSK2 = 2, LEVEL_FX_HUSK3 = 3, LEVEL_FX_HUSK4 = 4 };
constexpr int32_t LEVEL_EFFECT_MODELS = 36;
constexpr int32_t LEVEL_MODEL_SLOTS = 256;
constexpr int32_t LEVEL_STATICS_MAX = 700;
constexpr int32_t LEVEL_WORLD_STATE = 2832;
constexpr int32_t LEVEL_DESTROYED_STATE = 512;  // offset of the destroyed-object bytes

struct _LEVEL {
  int32_t region;       // 0-based; -1 = not yet chosen
  int32_t time_of_day;  // 0-based; 0 is day
  int32_t night;
  _LEVEL_MISSION mission;
  _PAK_HEADER* model_slots[LEVEL_MODEL_SLOTS];
  int32_t first_mission_slot;
  _LEVEL_MODEL_PAIR effect_models[LEVEL_EFFECT_MODELS];
  DCB* static_list[LEVEL_STATICS_MAX];  // the server's statics in spawn order
  int32_t static_count;
  _LEVEL_KIND_LIST sam_list;  // "SAM List"
  _LEVEL_KIND_LIST bomb_target_list;
  _LEVEL_KIND_LIST object_table;
  _LEVEL_KIND_LIST base_marker_list;
  _LEVEL_KIND_LIST wild_weasel_list;
  _LEVEL_KIND_LIST lased_target_list;
  int32_t bomb_targets;   // enemy objects with list bit 0x04 are listed while set
  int32_t quick_mission;  // destroyed statics are not remembered in a quick mission
  uint8_t world_state[LEVEL_WORLD_STATE];
};
extern _LEVEL Level;

// Clears the level globals: region -1, empty lists with their capacities.
void level_ResetGlobals();

// Empties the terrain's per-block static-object lists and the frame's object grid (the
// client's shutdown; the tables themselves stay allocated with the level).
void level_ClearTerrainTables();
