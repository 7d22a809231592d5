// Converted samples (SAMP) and the sample entry points through which the game reaches the
// mixer; the end of a tracked sound travels from the mixing thread to the window thread.
#pragma once
#include <cstdint>

// The converted sample's header; its unsigned 8-bit mono samples follow at byte 16.
struct SND_SAMP {
  uint32_t stamp;        // "SAMP" in memory order
  uint32_t length;       // samples
  uint32_t rate_step;    // 4.28: floor(16 x rate / 22050) << 24
  uint8_t volume_shift;  // gains are divided by 2 to this power
  uint8_t converted;     // 1
  uint8_t spare[2];
};
static_assert(sizeof(SND_SAMP) == 16);
constexpr uint32_t SND_SAMP_STAMP = 0x504D4153;  // 'S' 'A' 'M' 'P'
// The longest sample the mixer's 22.10 positions reach (about 190 s at 22050 Hz).
constexpr uint32_t SND_SAMP_MAX_LENGTH = 0x3FFFFF;

// Converts a WAV image of size bytes in place (44-byte header; 16-bit signed or 8-bit
// unsigned mono data) and answers it as a SAMP; an image already converted comes back
// unchanged. Null, and the image untouched, when it is shorter than its header, when its rate
// is below 22050 / 16 Hz (its step would be 0) or at least 16 x 22050 Hz (the step does not
// fit), or when a converted one claims more samples than its block holds. A data length beyond
// the block is cut to the bytes present.
SND_SAMP* snd_ConvertSample(void* image, uint32_t size);
// Loads the file through the archives into a main-pool block and converts it; null when it
// cannot be loaded or converted (the block is freed again then). The caller frees the block
// of a sample it got with mem_Free.
SND_SAMP* snd_LoadSample(const char* name);
// The sample data of a SAMP.
inline const uint8_t* snd_SampleData(const SND_SAMP* sample) {
  return reinterpret_cast<const uint8_t*>(sample) + sizeof(SND_SAMP);
}

// snd_SetVoice's pitch that keeps the step.
constexpr uint32_t SND_KEEP_PITCH = 0xFFFFFFFF;

// The mixer's end routine: called on the mixing thread when a sound with a non-zero user
// value runs out, with that value and the sample; it may only hand work on.
typedef void (*SND_END_ROUTINE)(uint32_t user_value, const void* sample);

// The entry points. Each does nothing and answers 0 while snd_SoundOn is clear. Pans are
// angles of 256 steps (0 ahead, 64 left, 128 behind, 192 right), volumes 0-255, pitches 16.16
// factors of the sample's own rate (0 = 1.0). Handles are non-zero; 0 is a failure.
// A free channel (not reserved, not playing, nothing pending), else one playing a quieter sound.
uint32_t snd_PlaySample(const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch);
uint32_t snd_PlaySampleTracked(const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch,
                               uint32_t user_value);
// That channel (0-15), whatever it plays; 0 when a start is already pending there.
uint32_t snd_PlaySampleOnChannel(int32_t channel, const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch);
uint32_t snd_PlaySampleOnChannelTracked(int32_t channel, const SND_SAMP* sample, int32_t pan, int32_t volume,
                                        uint32_t pitch, uint32_t user_value);
// Makes the sample the channel's loop, played again each time it runs out; a channel playing
// silence starts it in the next frame. 0 for a sample shorter than two samples.
uint32_t snd_PlayLoopOnChannel(int32_t channel, const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch);
// Changes a playing sound: -1 for pan or volume keeps what it was started with, SND_KEEP_PITCH
// (-1) keeps its step, 0 for pitch is 1.0. The handle, or 0 when no channel carries it.
uint32_t snd_SetVoice(uint32_t handle, int32_t pan, int32_t volume, uint32_t pitch);
// snd_SetVoice on the channel's loop.
uint32_t snd_SetLoopVoice(int32_t channel, int32_t pan, int32_t volume, uint32_t pitch);
// The handle while a channel plays it or its start record still carries it (also after a
// one-shot ended, until that channel gets its next start), else 0.
uint32_t snd_FindVoice(uint32_t handle);
// Channels playing the sample plus starts of it still pending.
int32_t snd_CountSampleVoices(const SND_SAMP* sample);
// Silences the sound at the next mix; no end routine is called. A start not yet taken over
// still plays. Answers 0.
uint32_t snd_StopVoice(uint32_t handle);
uint32_t snd_StopLoopVoice(int32_t channel);
// Free-channel searches skip a reserved channel. Answers 0.
uint32_t snd_ReserveChannel(int32_t channel, int32_t flag);
// 1 while the channel's sound plays (asked without the sound-on test).
int32_t snd_ChannelActive(int32_t channel);
// Installs the end routine (null: none). Answers 0.
uint32_t snd_SetEndRoutine(SND_END_ROUTINE routine);

// Posts the value to the window thread, where snd_OnSoundEnded receives it.
void snd_PostEndOfSound(uint32_t value);
// The end routine that posts every ended value.
void snd_DefaultEndRoutine(uint32_t user_value, const void* sample);
// The window thread's end of a tracked sound.
void snd_OnSoundEnded(intptr_t value);
