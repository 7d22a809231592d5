// The action table: every action the input map can bind, with its number, flag and handler, and the words the
// handlers keep for the rest of the game.
#pragma once
#include <cstdint>

#include "cockpit/input/inmap.h"

struct _ACTION_DEF {
  const char* name;  // the key of map files and defaults
  int32_t number;    // also the readable name's number in "INPUTMAP.BIN"
  int32_t flag;      // 1: the bindings are meant to be held
  INMAP_HANDLER handler;
};
// 201 entries and an end entry with a null name.
extern const _ACTION_DEF inmap_ActionTable[];
constexpr int32_t ACTION_COUNT = 201;

// The display toggles of the handlers: cleared when a flight starts (ctrl_ResetToggles).
struct _CTRL_TOGGLES {
  int32_t flight_overlay;  // the player aircraft's drawing overlay
  int32_t arrows;          // read by the terrain drawing
  int32_t ordnances;       // read by the stores display and the console
  int32_t vapor;           // the flight model's vapour
  int32_t nav_overlay;     // the navigation overlay (cockpit and frame)
};
extern _CTRL_TOGGLES ctrl_Toggles;
void ctrl_ResetToggles();

// The start-up message's words that the handlers read; the client keeps them as it takes a start-up message.
struct _CTRL_STARTUP {
  int32_t gamecode;   // 0 mission, 1 deathmatch, 2 capture the flag
  int32_t timeofday;  // 1 night
  int32_t squadron;   // the local player's squadron, -1 none
};
extern _CTRL_STARTUP ctrl_Startup;

// What the handlers reach in the layers above (the developer console); null slots do nothing.
struct _CTRL_CONSOLE_HOOKS {
  // Toggles a debug page: 0 frame rate, 1 AI, 2 counters, 3 triggers, 4 campaign variables.
  void (*toggle_page)(int32_t page);
  // Moves the trigger page's first line by delta (negative up).
  void (*trigger_page_move)(int32_t delta);
  // Non-zero while the trigger page is on.
  int32_t (*trigger_page_on)();
  // Non-zero while the console's fast time-compression flag is set.
  int32_t (*fast_compression)();
};
extern _CTRL_CONSOLE_HOOKS ctrl_ConsoleHooks;

// What the round actions of a host (CTF_WIN, DM_ROUND_OVER) reach in the session's rules; null slots do nothing.
struct _CTRL_RULES_HOOKS {
  // Ends the capture-the-flag round with the second team as the winner.
  void (*capture_flag_won)();
  // Ends the deathmatch round; the player is the one the round-over event names.
  void (*deathmatch_round_over)(int32_t player);
};
extern _CTRL_RULES_HOOKS ctrl_RulesHooks;

// The outside camera's distance limits of the zoom actions.
constexpr float ACTION_ZOOM_NEAREST = 14.0f;
constexpr float ACTION_ZOOM_FARTHEST = 2000.0f;
