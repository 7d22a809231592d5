// Mission start, round restart and level change on the server: the level's objects, its start slots and the
// players' aircraft placed at them.
#pragma once
#include <cstdint>

#include "shell/fix.h"

struct DCB;

// The level's start slots, indexed by start slot number.
constexpr int32_t START_SLOTS = 16;
struct _START_SLOTS {
  _FIX_VECTOR position[START_SLOTS];
  int32_t heading[START_SLOTS];
  int32_t record_index[START_SLOTS];  // -1 for none
  uint16_t model_slot[START_SLOTS];
  const uint8_t* record[START_SLOTS];  // the level-object record, or null
  DCB* object[START_SLOTS];            // the aircraft created at the slot
  int32_t count;                       // start slots found
};
extern _START_SLOTS level_StartSlots;

// The first mission set-up, run by the server's level load.
void session_StartLevel();
// Rebuilds the world for a new round; the seated players keep their aircraft.
void session_RestartRound();
// Loads the level named by the rules' rotation; the seated players get new aircraft and start-up messages.
void session_NextLevel();
// Resets the server's unit, common and static pools and empties its lists; the player pool stays.
void session_ResetObjectPools();
// Creates every object of the level's object section.
void session_CreateLevelObjects();
// The aircraft of player number 0-15 at its start slot, or null when the player pool is empty.
DCB* session_CreatePlayerAircraft(int32_t number);
// Puts an existing player aircraft back at its start slot.
void session_RegisterAircraft(DCB* aircraft);
// Non-zero when the record's object does not appear as usual (condition failed or destroyed earlier).
int32_t session_TestSpawnCondition(const uint8_t* record);
