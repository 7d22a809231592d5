// The sound device: opening and closing it, the words every sound entry point reads, the
// volumes, the mixer's pause and lock, stop-all and the pumps the window thread runs.
#pragma once
#include <atomic>
#include <cstdint>

// 1 while a sound device is open; every sound entry point does nothing (answering 0) while clear.
extern std::atomic<int32_t> snd_SoundOn;
// 1 on the looping buffer, 0 on the wave device.
extern std::atomic<int32_t> snd_UseDirectSound;
// 0-255, both 255 after opening.
extern std::atomic<int32_t> snd_MasterVolume;
extern std::atomic<int32_t> snd_MusicVolume;
// While set the mixer writes silence and moves no channel on (requests are still taken over).
extern std::atomic<int32_t> snd_MixerPaused;

// What the device needs of the program's shell, set by start-up: a pass of the message pump
// (between attempts to close the wave device) and the fatal end of the program (after the
// wave device's first block cannot be prepared or played). Null slots do nothing.
struct SND_SHELL_HOOKS {
  void (*pump_messages)();  // dispatches the window messages that are waiting
  void (*fatal_exit)();     // ends the program with -1; never returns
};
void snd_SetShellHooks(const SND_SHELL_HOOKS* hooks);

// Opens the device: type 2 the wave device only; any other type the looping buffer first,
// then the wave device. snd_SoundOn tells whether one opened.
void snd_Init(int32_t type);
// Closes the device; the words above keep their values.
void snd_Shutdown();

// When sound is on: master volume = v, 256 and above 255 (reaches sounds started or changed later).
void snd_SetMasterVolume(int32_t v);
// When sound is on: music volume = min(v, 255) and the queued stream buffers' gains follow.
// 0 when sound is off, else 1.
int32_t snd_SetMusicVolume(int32_t v);
// When sound is on: sets or clears snd_MixerPaused.
void snd_PauseMixer(int32_t flag);
// When sound is on: every channel silent, reservations cleared, the stream emptied, the echo off.
void snd_StopAll();

// The wave device only: the refill is n tenths of a second (at most 10); opening sets 1.
void snd_SetWaveChunk(int32_t n);
// The window procedure's MM_WOM_DONE: mixes the next block in turn and queues it again.
void snd_OnWaveBufferDone();
// The wave device only: silence over the first refill's bytes of each of the three blocks.
void snd_ClearWaveBuffers();
// The refill of the looping buffer: mixes what the play cursor has played since the last one.
void snd_RefillBuffer();
// The refill timer's routine: refills when sound is on and user is the game clock's timer value.
void snd_TimerTick(uint32_t timer_id, uintptr_t user);

// The mixer's lock, held by the mixer for one mix call. The game thread holds it around
// releasing memory a channel may still read; while it holds it, snd_SilenceMemory may run.
void snd_LockMixer();
void snd_UnlockMixer();
// Silences every record of the mixer (channels, loops, requests, the stream and its ring)
// that reads from the given bytes, so that they can be freed. Takes the lock itself unless
// the caller holds it (locked = 1).
void snd_SilenceMemory(const void* begin, uint32_t bytes, int32_t locked);

// Pumps the message loops run on every pass.
void snd_PumpWaveStream();
void snd_CdAudioPump();
// The MIDI watchdog (sound/snd_midi.h) answers the end-of-song notification.
int32_t snd_MidiWatchdog();
