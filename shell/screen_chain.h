// The screen chain: the screen record and the chain block that screens and the state loop share.
#pragma once
#include <cstdint>

// One screen or game mode.
struct _SCREEN_DESC {
  void (*init)();       // run once when the record starts; may be null
  int32_t (*update)();  // once per tick: 0 go on, non-zero done; null ends the record at once
  void (*draw)();       // after each batch of updates
  void (*exit)();       // when the record ends normally; may be null
  int32_t mode;         // 0 fixed tick, else free-running
};

// The chain block, cleared when the state loop starts.
struct _SCREEN_CHAIN {
  int32_t stop;                   // non-zero ends the loop before the next record
  const _SCREEN_DESC* previous;   // the record that ran last
  const _SCREEN_DESC* next;       // the record to run next (keeps its value)
  const _SCREEN_DESC* return_to;  // where to go back after a flight or sub-screen
  int32_t redraw;                 // free-running mode's draw request
  const _SCREEN_DESC* game_mode;  // the game mode to run after loading
  int32_t abort;                  // set when the main window is destroyed: leave without exit
  int32_t launch_result;          // written by the session start-up, read by the launch screen
};

// The block as every layer reads it; it is written only through the routines below.
extern const _SCREEN_CHAIN& state_Chain;
// Clears the whole block (the state loop's start, and a test's).
void state_ClearChain();
void state_SetNext(const _SCREEN_DESC* next);
void state_SetReturnTo(const _SCREEN_DESC* record);
void state_SetGameMode(const _SCREEN_DESC* mode);
void state_SetPrevious(const _SCREEN_DESC* record);
void state_SetStop(int32_t stop);
void state_SetRedraw(int32_t redraw);
void state_SetAbort(int32_t abort);
void state_SetLaunchResult(int32_t result);
// The next record is the return-to record.
void state_GoBack();
// Ends the loop before the next record: no next record, and the stop flag set.
void state_StopChain();
// While set, the lag is dropped after every update (one update per draw).
extern int32_t state_SingleFrame;
