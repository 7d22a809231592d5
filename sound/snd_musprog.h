// The interactive-music program: a file of modules, each a small state machine in a stack
// bytecode that selects the music bank's entries, steered by variables the screens set.
#pragma once
#include <cstdint>

// Sizes and limits of the program file and the interpreter.
constexpr uint32_t MUSPROG_HEADER_BYTES = 16;
constexpr uint32_t MUSPROG_MODULE_BYTES = 72;
constexpr uint32_t MUSPROG_MAX_MODULES = 256;
constexpr uint32_t MUSPROG_OPERANDS = 256;  // words of the operand stack
constexpr uint32_t MUSPROG_RETURNS = 272;   // words of the return stack
constexpr int32_t MUSPROG_SLICE_OPCODES = 32;
// A slice that runs this many opcodes without finishing a statement is a program error.
constexpr int32_t MUSPROG_RUNAWAY = 100000;

// The interpreter's own address space: what the bytecode calls addresses are 32-bit values made
// of a base and a byte offset into one of these blocks.
constexpr uint32_t MUSPROG_PROGRAM_BASE = 0x10000000;  // the program image
constexpr uint32_t MUSPROG_GLOBALS_BASE = 0x20000000;  // the track's global variables
constexpr uint32_t MUSPROG_LOCALS_BASE = 0x30000000;   // the track's local variables
constexpr uint32_t MUSPROG_TRACK_BASE = 0x40000000;    // the track record's four words
constexpr uint32_t MUSPROG_BLOCK_MASK = 0x0FFFFFFF;

// One module, its fields checked against the file at load and kept as offsets.
struct _MUSIC_MODULE {
  uint32_t start;  // of the module in the file
  char name[16];   // NUL-terminated
  uint32_t globals_size, locals_size;
  uint32_t code;         // file offset of the code
  uint32_t states;       // file offset of the state table
  uint32_t state_count;  // its entries point into the file
  uint32_t start_state;
  uint32_t constants;  // file offset of the constant table
  uint32_t constant_count;
  uint32_t argument_area;  // byte offset within the locals
};

// A loaded program: the file's bytes, unchanged, and its checked modules.
struct _MUSIC_PROGRAM {
  uint8_t* image;
  uint32_t size;
  uint32_t module_count;
  _MUSIC_MODULE* modules;  // module_count records
};

// The running module ("the music track").
struct _MUSIC_TRACK {
  const _MUSIC_PROGRAM* program;  // null while idle
  const _MUSIC_MODULE* module;
  uint8_t* variables;  // "MU Block": the globals, then the locals; zeroed at start
  uint32_t pc;         // file offset of the next opcode
  uint32_t state;
};
extern _MUSIC_TRACK snd_MusicTrack;
// The random seed of native 1: 0x0D1CFACE when the program starts, never reset.
extern uint32_t snd_MusicSeed;

// The program, or null when the file is missing, cannot be loaded whole, lacks "SCR0" or fails a
// check of its tables and offsets (the loaded bytes are freed again).
_MUSIC_PROGRAM* snd_LoadMusicProgram(const char* name);
void snd_FreeMusicProgram(_MUSIC_PROGRAM* program);
// Starts the first module named entry (module 0 when none is) at its start state with zeroed
// variables; a program without modules starts nothing.
void snd_StartMusicTrack(const _MUSIC_PROGRAM* program, const char* entry);
// Frees the variables; the track becomes idle.
void snd_StopMusicTrack();
// Runs one slice (nothing while idle). A program error ends the slice and stops the track.
void snd_RunMusicTrack();
// Global word n := value while a track runs and n lies within its globals; otherwise nothing.
void snd_SetMusicVar(int32_t n, int32_t value);
// Global word n of the running track, or 0.
int32_t snd_GetMusicVar(int32_t n);
// The rotate-and-add checksum over the loaded program's bytes; 0 without a program.
uint32_t snd_MusicProgramChecksum();

// What the program does to the bank: the music bank's routines unless a test puts its own (null
// puts the bank's back).
struct MUSPROG_BANK_HOOKS {
  void (*select_entry)(int32_t index);
  void (*set_volume_now)(int32_t v);
  void (*set_volume_target)(int32_t v);
};
void snd_SetMusicProgramHooks(const MUSPROG_BANK_HOOKS* hooks);
