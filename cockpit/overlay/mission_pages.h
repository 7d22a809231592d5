// The in-flight menus and mission pages: the abort pop-up (page 1), the wingman command menu (page 2), the
// mission statistics (page 4), the pause page (page 6), and the mission objectives and key help views.
#pragma once
#include <cstdint>

struct DCB;

// Puts the pages' routines into the page table (at start-up).
void mpages_Register();

// Page 1.
void chat_AbortMenuOpen();
void chat_MenuDraw();
void chat_MenuKey();
void chat_AbortConfirm();
// Page 2.
void ovl_CommandPageDraw();
void ovl_CommandPageKey();
// Whether wingman command 0-9 makes sense now for the player's aircraft.
bool ovl_CommandAvailable(int32_t command, const DCB* aircraft);
// Page 4.
void ovl_StatsPageDraw();
void ovl_StatsPageKey();
// The percentage column of a statistics row: hits x 100 / shots (unsigned), 0 without shots.
uint32_t ovl_StatsPercent(int32_t shots, int32_t hits);
// Page 6.
void ovl_PausePageDraw();
void ovl_PausePageKey();
// The pause: the tick it began and the paused ticks of the flight (the flag is game_Paused).
extern uint32_t ovl_PauseStart;
extern uint32_t ovl_PausedTicks;
// Pauses the game (the PAUSE action in a mission): the flag, the mixer, page 6.
void ovl_PauseGame();

// The views drawn while their flags are on.
void ovl_ObjectivesDraw();
// The key help: its first line, and the rows the input map offers (count, and the input and action texts of row
// i; false when row i has no text). Without a source nothing is drawn.
extern int32_t ovl_KeyHelpTop;
struct _KEY_HELP_SOURCE {
  int32_t (*count)();
  bool (*row)(int32_t i, char* input, int32_t input_size, char* action, int32_t action_size);
};
extern _KEY_HELP_SOURCE ovl_KeyHelpSource;
// Draws the key help; answers the rows drawn (scrolled past the end it backs up one row).
int32_t ovl_KeyHelpDraw();
