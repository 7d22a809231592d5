// The sound output: one device at 22050 Hz, signed 16-bit stereo, left first, offered as a
// looping buffer with a play cursor or as wave blocks played in order; a hand-driven device.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

constexpr uint32_t PLAT_AUDIO_RATE = 22050;
constexpr uint32_t PLAT_AUDIO_FRAME_BYTES = 4;
// The looping buffer: 4410 frames, 0.2 s.
constexpr uint32_t PLAT_AUDIO_LOOP_BYTES = 17640;
// Capability flag of a driver that only emulates the mixing device in software.
constexpr uint32_t PLAT_AUDIO_CAPS_EMULATED = 0x20;

// Called on the timer's own thread for every period; user is the value given at the start.
typedef void (*PLAT_AUDIO_TICK)(uint32_t timer_id, uintptr_t user);

// The looping buffer. Every slot answers 0 on success and -1 on failure unless it says otherwise.
struct PLAT_LOOP_DEVICE {
  // Opens the output device for a looping buffer; -1 when no device can be opened.
  int32_t (*create)();
  // The driver's capability flags (PLAT_AUDIO_CAPS_*) into *flags; -1 when they cannot be read.
  int32_t (*get_caps)(uint32_t* flags);
  // Closes the device and drops the buffer; nothing when none is open.
  void (*release)();
  // Makes the 17640-byte buffer, silent, its play cursor at 0, not playing; -1 when it cannot.
  int32_t (*create_buffer)();
  // The whole buffer for writing, its address and size; -1 without a buffer.
  int32_t (*lock)(uint8_t** data, uint32_t* bytes);
  // Ends a lock: the bytes written are heard when the cursor reaches them.
  void (*unlock)();
  // The play cursor: the byte offset the device plays next, always a whole frame; -1 without a buffer.
  int32_t (*get_position)(uint32_t* play_cursor);
  // Starts looping playback from the cursor; -1 without a buffer.
  int32_t (*play)();
  // Starts the refill timer: tick every period_ms milliseconds with user, on a thread of its
  // own (the hand-driven device ticks only when a test asks); answers the timer id, 0 on failure.
  uint32_t (*start_timer)(uint32_t period_ms, PLAT_AUDIO_TICK tick, uintptr_t user);
  // Stops the refill timer and waits for a running tick to return.
  void (*stop_timer)(uint32_t timer_id);
};

// One caller-owned block of the wave device. The data stays unchanged from the write until
// the block's done message.
struct PLAT_WAVE_BLOCK {
  uint8_t* data;      // whole frames of the output format
  uint32_t length;    // bytes to play
  uintptr_t user;     // the caller's word
  uint32_t prepared;  // set by prepare, cleared by unprepare (caller's thread only)
};

// The wave device. Every slot answers 0 on success and -1 on failure.
struct PLAT_WAVE_DEVICE {
  // Opens the device, tried again for up to 3000 ms while it is busy; each block played to its
  // end posts MM_WOM_DONE (lParam the block) to the window. -1 when it does not open.
  int32_t (*open)(PLAT_HWND window);
  // Stops playing and forgets every queued block, posting nothing; -1 when not open.
  int32_t (*reset)();
  // Readies a block for writing; -1 when not open or the block has no data.
  int32_t (*prepare)(PLAT_WAVE_BLOCK* block);
  // Undoes prepare; -1 when the block is still queued.
  int32_t (*unprepare)(PLAT_WAVE_BLOCK* block);
  // Queues a prepared block behind the others; -1 when not open, not prepared or the queue is full.
  int32_t (*write)(PLAT_WAVE_BLOCK* block);
  // Closes the device; -1 while blocks are still queued (reset first). 0 when none is open.
  int32_t (*close)();
};

// The two devices: over SDL, or the hand-driven device while it is selected.
const PLAT_LOOP_DEVICE* plat_AudioLoopDevice();
const PLAT_WAVE_DEVICE* plat_AudioWaveDevice();

// Tests: the hand-driven device in SDL's place. Selecting it (or SDL again) drops whatever
// either device had open, its settings and what it played.
void plat_AudioSelectHandDriven(bool hand_driven);
// What the hand-driven device does: an emulated driver, or refusals of single steps.
enum : uint32_t {
  PLAT_HAND_EMULATED = 1,     // get_caps reports PLAT_AUDIO_CAPS_EMULATED
  PLAT_HAND_NO_CREATE = 2,    // the looping device does not open
  PLAT_HAND_NO_CAPS = 4,      // get_caps fails
  PLAT_HAND_NO_BUFFER = 8,    // create_buffer fails
  PLAT_HAND_NO_LOCK = 16,     // lock fails
  PLAT_HAND_NO_WAVE = 32,     // the wave device does not open
  PLAT_HAND_NO_PREPARE = 64,  // prepare fails
  PLAT_HAND_NO_WRITE = 128,   // write fails
};
void plat_AudioHandConfigure(uint32_t flags);
// Plays bytes of the looping buffer (rounded down to whole frames) and moves its cursor on,
// wrapping at the end; nothing unless it plays. Answers the bytes played.
uint32_t plat_AudioHandAdvance(uint32_t bytes);
// Plays the oldest queued wave block to its end and posts its done message; false when none.
bool plat_AudioHandFinishBlock();
// Queued wave blocks.
int32_t plat_AudioHandQueued();
// Runs one tick of the refill timer on the caller's thread; false when none is started.
bool plat_AudioHandTick();
// The steps the device was asked for since it was selected, as words separated by blanks
// (create caps release buffer lock unlock position play timer untimer open reset prepare
// unprepare write close), without lock, unlock and position.
const char* plat_AudioHandLog();
// Everything played since selection counts; the last 4 seconds are kept. Copies the most
// recent bytes (at most capacity, oldest first) and answers how many were copied.
uint32_t plat_AudioHandPlayed(uint8_t* out, uint32_t capacity);
uint64_t plat_AudioHandPlayedTotal();

// The SDL device's driver name while one is open, else null.
const char* plat_AudioDriverName();
