// The MIDI music player: a Standard MIDI File read into a song, chased to its start, cut into
// stream buffers and played on the platform's MIDI output; paused, resumed, stopped and watched.
// Nothing in the game loads a song or starts it: the pumps and the abort menu find none.
#pragma once
#include <cstdint>

// Play states of the song.
enum : int32_t {
  MIDI_CLOSED = 1,
  MIDI_OPENING = 2,
  MIDI_PRIMED = 3,
  MIDI_PLAYING = 4,
  MIDI_PAUSED = 5,
  MIDI_STOPPING = 6,
  MIDI_RESETTING = 7,
};

// Readies the player (once); the shutdown stops the song, closes the stream and forgets the song.
void snd_MidiInit();
void snd_MidiShutdown();
// Reads the file (through the archives) into the song, stopping one that plays; -1 and the old song
// kept when it cannot be read or is not a Standard MIDI File with at least one track.
int32_t snd_MidiLoad(const char* name);
// The same from bytes in memory.
int32_t snd_MidiLoadImage(const uint8_t* bytes, uint32_t size);
// MIDI music on or off (on at first), the preferred output (-1: none), the tick the song starts
// at, the loop flag and the routine called on the output's thread when the song has played out.
void snd_MidiEnable(int32_t on);
void snd_MidiSetDevice(int32_t device);
void snd_MidiSetStart(uint32_t tick);
void snd_MidiSetLoop(int32_t loop);
void snd_MidiSetEndRoutine(void (*routine)());

// Plays the song from its start: 0 when music is off or it plays, -1 before init, without a song,
// or when the output cannot be primed or started.
int32_t snd_MidiPlay();
// Stops a playing or paused song; -1 when the output refuses.
int32_t snd_MidiStop();
// One more pause level (the first pauses the output).
void snd_MidiPause();
// One level fewer; at none the output plays on. All levels at once.
void snd_MidiResume();
void snd_MidiResumeAll();
// The message pumps' watchdog: a looping song that has finished no buffer for 2400 ticks of the
// real-time clock is stopped and played again, and one that played out is started again. Answers
// the end-of-song notification and clears it.
int32_t snd_MidiWatchdog();

// What the player shows of itself.
struct SND_MIDI_STATUS {
  int32_t state;
  int32_t playing;
  int32_t pause_count;
  int32_t device;         // the output the stream was opened on, -1 none
  int32_t queued;         // buffers on the output
  uint32_t buffer_bytes;  // each buffer's size with its 64-byte header
  uint32_t buffers_done;  // finished buffers since init
  uint32_t primes;        // times the song was primed since init
};
SND_MIDI_STATUS snd_MidiStatus();
