// The game-rules table: the hook routines through which the server makes every rule decision, and the
// mission table.
#pragma once
#include <cstdint>

struct DCB;
struct _PLAYER_SLOT;
struct _STARTUP_HEADER;

// A table of 22 routine slots; a null slot is skipped by its caller.
struct _GAME_RULES {
  void (*abandon_aircraft)();                                  // 0: not called
  void (*object_destroyed)(DCB* object);                       // 1: a static or debris reached 0 hit points
  void (*aircraft_placed)(_PLAYER_SLOT* slot, DCB* aircraft);  // 2: a slot's aircraft was created
  // 3: outside mission mode, writes bytes 22 (kind) and 23 (side) of an object entry for the receiver.
  void (*object_flags)(DCB* object, uint8_t* entry, DCB* receiver);
  // 4: writes byte 21 (side) of a static entry for the receiver.
  void (*static_flags)(DCB* object, uint8_t* entry, DCB* receiver);
  // 5: writes the rule fields of the slot's start-up header (weapon counts, instructions, game code, blackouts).
  void (*startup_info)(_STARTUP_HEADER* header, _PLAYER_SLOT* slot);
  void (*level_object_made)(DCB* object);                     // 6: after each level static is placed
  void (*player_enters)(_PLAYER_SLOT* slot);                  // 7: a seated player's first MSG_PLAYERDATA
  void (*player_crashed)(_PLAYER_SLOT* slot, DCB* aircraft);  // 8: after the crash events
  void (*player_left)(_PLAYER_SLOT* slot);                    // 9: before the departure events
  void (*unused10)();
  void (*tick)();                             // 11: first thing in every server tick
  void (*score_changed)(_PLAYER_SLOT* slot);  // 12: after any change of a slot's score
  int32_t (*choose_slot)();                   // 13: a free slot's index, or -1 for none
  void (*player_reset)(DCB* aircraft);        // 14: a reset moved the aircraft
  void (*unused15[7])();
};
static_assert(sizeof(_GAME_RULES) == 22 * sizeof(void (*)()));

// The table in use, or null while no server runs.
extern const _GAME_RULES* rules_Current;
// The mission table.
extern _GAME_RULES rules_MissionTable;

// Chooses and installs the rules of the game about to start (mission, deathmatch or capture the flag) and
// sets the rule state (the player limit and kill mode).
void Server_SelectRules();
// Zeroes and fills the mission table.
void session_InstallMissionRules();
// Advances the random generator as many times as the game clock's low 7 bits.
void session_StirRandom();
// The mission event {6, 0, code, parameter} of a player, with the AI's hooks for codes 4 and 5.
void Server_PlayerEventHooks(uint16_t code, DCB* aircraft);
// The level rotation of the network games: order 0 in sequence (time of day, then region), 1 at random, any
// other value a random time of day on the same region; then the two file names from their formats with the
// region number + 1.
void rules_NextLevel(const char* mission_format, const char* ref_format, int32_t order);
