// The whole-program run: the game started by WinMain in the current folder, headless on the virtual
// clock and the hand-driven sound device, driven by key events at ticks or along a path of screens,
// and watched tick by tick; its input is recorded and a text dump kept of every second.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/plat_window.h"
#include "shell/screen_chain.h"

// One key event of a script: at the tick, the key goes down or up.
struct KeyStep {
  uint32_t tick;
  uint32_t vk;
  bool down;
};

// One step of a path: once the chain has been in the screen (null: any) for the ticks given,
// counted from the step before, a routine may look at the run, then the held key goes down, the
// keys are pressed and released in order and the released key goes up.
struct PathStep {
  const _SCREEN_DESC* screen;
  uint32_t after;
  std::vector<uint32_t> taps;  // keys pressed and released, in order
  uint32_t hold = 0;           // a key pressed now and released by a later step's release
  uint32_t release = 0;
  void (*look)() = nullptr;
};

// A recorded input event and the tick it is played at.
using RecordedInput = std::pair<uint32_t, PLAT_INPUT_EVENT>;

// One run of the program: what drives it, and what it saw. Cleared by being made anew.
struct WholeRun {
  // What drives it.
  std::vector<PathStep> path;
  std::vector<KeyStep> script;
  std::vector<RecordedInput> replay;
  void (*watch)() = nullptr;                       // once a tick, after the input
  void (*entered)(const _SCREEN_DESC*) = nullptr;  // at every screen entered
  void (*presented)() = nullptr;                   // at every frame presented
  uint32_t give_up_tick = 20000;                   // the close request of a run that hangs
  bool close_at_path_end = false;                  // the close request once the path is done
  bool real_clock = false;  // the system's clock and sound device, the ticks driven from the frames presented
  // Where it is.
  size_t path_next = 0, script_next = 0, replay_next = 0;
  uint32_t armed_tick = 0, last_tick = 0;
  const _SCREEN_DESC* armed_screen = nullptr;
  // What it saw.
  bool gave_up = false;
  uint32_t flights = 0;                      // host-mode flights entered
  std::vector<const _SCREEN_DESC*> screens;  // in the order entered
  std::ostringstream log;                    // the path's steps taken, for a failure's message
  std::ostringstream recording;              // the input taken, a line an event
  // The text dump: the screens entered and a line a second; the current second's frames and sound
  // folded into checksums.
  std::ostringstream text;
  uint32_t second = 0, frames = 0;
  uint64_t video_sum = 0xCBF29CE484222325ull, sound_total = 0;
};

// Runs the program once from its start to its exit with the command-line words given, driven and
// watched by the run; answers its exit code (also the dump's last line).
int32_t run_Play(WholeRun* run, const char* words = "MANY");

// The run going on, the screen its chain entered last, and whether that is a flight with the
// player's aircraft.
WholeRun& run_Current();
const _SCREEN_DESC* run_Screen();
bool run_InFlight();

// True when the screens hold the wanted ones in their order (others may come between).
bool run_EnteredInOrder(const std::vector<const _SCREEN_DESC*>& screens,
                        std::initializer_list<const _SCREEN_DESC*> wanted);

// The input recording's text, as run_Play keeps it, read back; a line it cannot read fails the
// test with its number.
std::vector<RecordedInput> run_ReadRecording(const std::string& path);

// A whole file as text, and the lines of two texts that differ with a little context.
std::string run_ReadFile(const std::string& path);
std::string run_LineDiff(const std::string& want, const std::string& got);

// A read-back picture, 0x00RRGGBB row after row.
struct RunPicture {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int32_t x, int32_t y) const { return px[size_t(y) * w + x]; }
};

// The frame presented last, and what the window shows (empty when there is none to read).
RunPicture run_KeptFrame();
RunPicture run_WindowPicture();
