// The player's aircraft object: its globals, set-up and respawn, the per-tick think and systems steps, ground
// contact and landings, deaths, wingman orders and the draw routine.
#pragma once
#include <cstdint>

#include "shell/fix.h"

struct DCB;
struct _PLAYER_DCB;

// The failures of the player's 19 aircraft systems (0 working, 1 failed), the aileron bias drawn when the
// ailerons fail, the word the target upkeep uses, and whether the last failure call failed a working system.
struct _PLAYER_FAILURES {
  int32_t failed[19];
  int32_t aileron_bias;
  int32_t target_word;
  int32_t newly_failed;
};

// One weapon type's shot statistics, and one entry of the weapon tally.
struct _PLAYER_SHOT_STATS {
  int32_t weapon_type;
  int32_t counters[5];
};
struct _PLAYER_TALLY {
  int32_t weapon_type;
  int32_t count;
};
constexpr int32_t PLAYER_STATS = 32;
constexpr int32_t PLAYER_START_SLOTS = 128;

// The local player's aircraft. The object, targets and per-flight words are cleared when a flight starts; the
// start slots and the respawn point are written by the session.
struct _PLAYER_GLOBALS {
  DCB* object;      // the player's aircraft object, or null
  DCB* targets[4];  // the radar target list
  int32_t target_count;
  _PLAYER_FAILURES failures;
  _FIX_VECTOR start_positions[PLAYER_START_SLOTS];
  _BINANGLE start_headings[PLAYER_START_SLOTS];
  _FIX_VECTOR respawn_position;
  _BINANGLE respawn_heading;
  _ATTITUDE angle_deltas;  // last tick's change of yaw, pitch and roll, 25 bits
  _PLAYER_SHOT_STATS shot_stats[PLAYER_STATS];
  int32_t shot_stats_count;
  _PLAYER_TALLY tally[PLAYER_STATS];
  int32_t tally_count;
  int32_t landings;
  int32_t crashes;
  // Per-flight state.
  int32_t in_flight;         // 1 while the aircraft flies (cleared by the deaths)
  uint32_t last_touchdown;   // tick counter of the last good touchdown
  uint32_t ticks;            // systems steps run since the respawn
  int32_t spin_in_frames;    // frames left of player_ThinkSpinIn
  int32_t ejected;           // the pilot has ejected
  int32_t crashed;           // a crash or kill ended the flight
  int32_t previous_event;    // the previous tick's input_event (0x20 respawns)
  int32_t wingman_airborne;  // the wingman was sent to take off
  // The burning wreck of the last kill in the air (its client id tells it from a reused element); the respawn
  // ends it.
  DCB* wreck;
  uint32_t wreck_id;
  DCB* announced_target;  // the target last told to the cockpit
};
extern _PLAYER_GLOBALS Player;

// The routines of the layers above that the player's aircraft calls, filled in by start-up; a null slot does
// nothing.
struct _PLAYER_HOOKS {
  void (*queue_wing_command)(uint16_t order);
  void (*queue_midair)();
  void (*queue_crash)();
  void (*queue_reset)(uint16_t flags);
  // The mission's result word (2 failed); the ejection sets it too. The in-flight pages are
  // selected through frame_SelectOverlayPage.
  void (*set_mission_result)(int32_t result);
  // The wingman's scripts and behaviours for the orders.
  void (*wingman_order)(DCB* wingman, int32_t order);
  void (*wingman_takeoff)(DCB* wingman);
  // The career ejection count.
  void (*count_career_ejection)();
  // Tells the cockpit that the current target changed (with the automatic-target option).
  void (*target_changed)(DCB* target);
  // A missile closing on the aircraft within the decoy range: the weapons' automatic decoy release.
  void (*threat_near)(DCB* threat);
  // The flight-overlay toggle: non-zero while the own aircraft's debug axes are drawn.
  int32_t (*flight_overlay)();
};
extern _PLAYER_HOOKS player_Hooks;

// Set-up and respawn.
void player_ResetObject();
void player_SpawnAtStart();
void player_Respawn();
// The object's routines, called by the client's object loop each tick: think runs the systems step, the class's
// flight step (plane_Step), the attitude upkeep, then the target, waypoint and decoy checks; the second step runs the
// systems step again (so the systems run twice per tick while player_Think is installed).
// The aircraft, the targets, the wreck and the announced target cleared: the objects' memory is about to go.
void player_ForgetObjects();
void player_Think(DCB* object);
bool player_UpdateSystems(DCB* object);
// The systems step itself: weapons, then ground contact.
void player_Systems(_PLAYER_DCB* object);
// Deaths.
void player_Explode();
void player_Destroyed();
void player_CrashIntoGround();
void player_Crash();
void player_CrashQuiet();
// Every missile and every enemy that is not a player in the server's world stops thinking.
void player_HaltHostiles();
// Alternative thinks.
void player_ThinkSpinIn(DCB* object);
void player_ThinkDive(DCB* object);
// Wingman orders 0..9 (others are ignored).
void player_CommandWingman(int32_t n);
// The player aircraft the session created last, whose wingman the command page orders (in a mission the server's
// object, both halves running here), or null. The session sets it as it creates the aircraft and clears it with
// the server's records.
void player_SetLastAircraft(DCB* aircraft);
DCB* player_LastAircraft();
// The draw routine of aircraft objects: the ground shadow when low, the model, and the own exhaust plume with the
// hardware renderer.
void player_DrawAircraft(DCB* object);
// The player aircraft's part animation: poses the parts through the aircraft class for the level being drawn.
void dcb_AnimPlayerAircraft(DCB* object);
// Weapons and stores.
void player_FireWeapons();
void player_ReloadStores();
void player_Refuel();
// The radar toggle (RADAR_ENABLE).
void player_ToggleRadar();
// The think's checks after the flight step: a target without hit points, beyond the target list's reach or beyond
// 0x4740000 and out of sight is dropped for the next of the list; the current waypoint within 0x4c0000 (horizontally)
// is reported and the next one taken; a missile after the aircraft within 0x2f80000 goes to the decoy release; with
// the automatic-target option a changed target is told to the cockpit.
void player_TargetUpkeep(_PLAYER_DCB* object);
void player_WaypointCheck(_PLAYER_DCB* object);
void player_ThreatCheck(_PLAYER_DCB* object);
void player_AnnounceTarget(_PLAYER_DCB* object);
