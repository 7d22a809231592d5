// The software mixer inside the sound module: its channel record, the mix call, and the
// operations behind the sample entry points (which the rest of the game calls instead).
#pragma once
#include <cstdint>

#include "sound/snd_samp.h"

constexpr int32_t MIX_CHANNELS = 16;
constexpr uint32_t MIX_ONE = 1024;  // 1.0 of a 22.10 position or step

// One channel record. Request banks use active as their pending mark (kept apart as an atomic);
// continuations use the first twelve fields.
struct _MIX_CHANNEL {
  const uint8_t* data_end;  // one past the last byte played
  uint32_t length;          // samples (stream buffers: bytes)
  int32_t step;             // 22.10 advance per output frame
  uint32_t position;        // 22.10; the byte read is the integer part
  uint32_t handle;          // 0 for silence
  uint32_t rate_step;       // 4.28, the sample's rate against 22050 Hz
  int32_t pan;              // as the caller gave it
  int32_t volume;           // as the caller gave it
  uint32_t volume_shift;    // the sample's shift (stream: left in the low byte, right in the next)
  int32_t left_gain;
  int32_t right_gain;
  uint32_t user_value;  // reported to the end routine when the data runs out; 0 = nothing
  uint8_t active;
  uint8_t reserved;
  uint8_t changed;
};

// The pan table: right and left gain of each of the 256 pan angles.
struct MIX_PAN {
  int32_t right;
  int32_t left;
};
extern const MIX_PAN* const snd_PanTable;

// A silent record (the silent area at 1.0, step 1.0, gains 0); the stream voice's steps 4.0.
_MIX_CHANNEL mix_SilentRecord();
_MIX_CHANNEL mix_SilentStream();
// Gains of a record from its pan, volume and shift with the master volume given; a volume or
// master outside 0-255 counts as the nearer end, so a gain's magnitude stays within 255.
void mix_ComputeGains(_MIX_CHANNEL* record, int32_t pan, int32_t volume, int32_t master);
// The step of a pitch (0 = 1.0) at a rate step.
int32_t mix_Step(uint32_t pitch, uint32_t rate_step);
// What a gain contributes for a sample value x (the rounded gain times x).
int32_t mix_Apply(int32_t gain, int32_t x);

// Mixes frames stereo frames into output (16-bit little-endian, left first). Holds the lock.
void snd_Mix(uint8_t* output, uint32_t frames);
// Every channel, loop and loop request silent, every flag 0, the stream voice silent and its
// ring empty, the echo off; the handle counter, end routine and last frame are kept.
void snd_MixerInit();
// Forgets the last output frame that the mixer keeps across inits (a start in a process that ran the game before).
void snd_MixerForgetLastFrame();
// The same while the caller holds the lock.
void mix_InitLocked();

// The mixer's lock: held by the mixer for one call and by the game around re-initialisations.
void mix_Lock();
void mix_Unlock();

// The mixer operations; game thread only, no sound-on test (the entry points make it).
uint32_t mix_PlaySample(const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch, uint32_t user_value);
uint32_t mix_PlaySampleOnChannel(int32_t channel, const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch,
                                 uint32_t user_value);
uint32_t mix_PlayLoopOnChannel(int32_t channel, const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch);
uint32_t mix_SetVoice(uint32_t handle, int32_t pan, int32_t volume, uint32_t pitch);
uint32_t mix_SetLoopVoice(int32_t channel, int32_t pan, int32_t volume, uint32_t pitch);
uint32_t mix_FindVoice(uint32_t handle);
int32_t mix_CountSampleVoices(const SND_SAMP* sample);
void mix_StopVoice(uint32_t handle);
void mix_StopLoopVoice(int32_t channel);
void mix_SetChannelReserved(int32_t channel, int32_t flag);
int32_t mix_ChannelActive(int32_t channel);
void mix_SetEndRoutine(SND_END_ROUTINE routine);
// Silences every record reading from [begin, end); the caller holds the lock.
void mix_SilenceRangeLocked(const uint8_t* begin, const uint8_t* end);

// The echo stage (levels 0-3): off after snd_EchoInit; snd_SetEcho holds the lock.
void snd_EchoInit();
void snd_SetEcho(int32_t level);
int32_t snd_EchoLevel();
// Runs one frame's two sums through the stage (mixer only).
void echo_Frame(int32_t* left, int32_t* right);

// The stream voice inside the mixer: adds one frame; emptied by the init (lock held).
void stream_Frame(int32_t* left, int32_t* right);
void stream_InitLocked();
void stream_SilenceRangeLocked(const uint8_t* begin, const uint8_t* end);
// The music volume into every slot's gains (takes the lock).
void stream_SetMusicGains(int32_t music);
