// Converted samples: a WAV image turned in place into unsigned 8-bit mono with a SAMP header;
// the sample entry points with their sound-on test; the end of a sound posted to the window thread.
#include "sound/snd_samp.h"

#include <cstring>

#include "platform/plat_window.h"
#include "shell/app_state.h"
#include "shell/bytes.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "sound/snd.h"
#include "sound/snd_mix.h"

namespace {

constexpr uint32_t kWavHeader = 44;

// 16-bit signed samples normalised to the full 8-bit range; all zeros stay silent.
void convert16(uint8_t* block, uint32_t count) {
  const uint8_t* in = block + kWavHeader;
  uint8_t* out = block + sizeof(SND_SAMP);
  uint32_t peak = 0;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t s = bytes_S16(in + 2 * i);
    uint32_t magnitude = static_cast<uint32_t>(s < 0 ? -s : s);
    if (magnitude > peak) peak = magnitude;
  }
  if (peak == 0) {
    std::memset(out, 128, count);
    return;
  }
  int64_t scale = 0x7EFF0000 / peak;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v = static_cast<uint32_t>(bytes_S16(in + 2 * i) * scale + 0x800000);
    out[i] = static_cast<uint8_t>((v >> 24) ^ 0x80);
  }
}

}  // namespace

SND_SAMP* snd_ConvertSample(void* image, uint32_t size) {
  uint8_t* block = static_cast<uint8_t*>(image);
  if (!block || size < sizeof(SND_SAMP)) return nullptr;
  if (bytes_U32(block) == SND_SAMP_STAMP) {
    // Converted before: its samples must lie within the block.
    uint32_t length = bytes_U32(block + 4);
    if (length > size - sizeof(SND_SAMP) || length > SND_SAMP_MAX_LENGTH) return nullptr;
    return reinterpret_cast<SND_SAMP*>(block);
  }
  if (size < kWavHeader) return nullptr;
  uint32_t rate = bytes_U32(block + 24);
  // The step's whole part counts sixteenths of 22050 Hz in the 4 bits above its 28-bit
  // fraction: a rate below one sixteenth would never advance a voice, one of 16 x 22050 or
  // more does not fit the word. Such a file is refused, untouched.
  const uint64_t sixteenths = (16ull * rate) / 22050u;
  if (sixteenths == 0 || sixteenths > 0xFF) return nullptr;
  uint32_t bits = bytes_U16(block + 34);
  uint32_t data_bytes = bytes_U32(block + 40);
  if (data_bytes > size - kWavHeader) data_bytes = size - kWavHeader;
  uint32_t length = bits == 16 ? data_bytes / 2 : data_bytes;
  if (length > SND_SAMP_MAX_LENGTH) length = SND_SAMP_MAX_LENGTH;
  uint32_t step = static_cast<uint32_t>(sixteenths) << 24;
  if (bits == 16)
    convert16(block, length);
  else
    std::memmove(block + sizeof(SND_SAMP), block + kWavHeader, length);
  bytes_PutU32(block, SND_SAMP_STAMP);
  bytes_PutU32(block + 4, length);
  bytes_PutU32(block + 8, step);
  block[12] = 0;
  block[13] = 1;
  block[14] = block[15] = 0;
  return reinterpret_cast<SND_SAMP*>(block);
}

SND_SAMP* snd_LoadSample(const char* name) {
  void* block = file_LoadFileEx(name);
  if (!block) return nullptr;
  uint32_t size = file_State.last_loaded_size > 0 ? static_cast<uint32_t>(file_State.last_loaded_size) : 0;
  SND_SAMP* sample = snd_ConvertSample(block, size);
  // A refused image goes back with its block: the caller never sees it to free it.
  if (!sample) mem_Free(block);
  return sample;
}

uint32_t snd_PlaySample(const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch) {
  return snd_SoundOn.load() ? mix_PlaySample(sample, pan, volume, pitch, 0) : 0;
}

uint32_t snd_PlaySampleTracked(const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch,
                               uint32_t user_value) {
  return snd_SoundOn.load() ? mix_PlaySample(sample, pan, volume, pitch, user_value) : 0;
}

uint32_t snd_PlaySampleOnChannel(int32_t channel, const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch) {
  return snd_SoundOn.load() ? mix_PlaySampleOnChannel(channel, sample, pan, volume, pitch, 0) : 0;
}

uint32_t snd_PlaySampleOnChannelTracked(int32_t channel, const SND_SAMP* sample, int32_t pan, int32_t volume,
                                        uint32_t pitch, uint32_t user_value) {
  return snd_SoundOn.load() ? mix_PlaySampleOnChannel(channel, sample, pan, volume, pitch, user_value) : 0;
}

uint32_t snd_PlayLoopOnChannel(int32_t channel, const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch) {
  return snd_SoundOn.load() ? mix_PlayLoopOnChannel(channel, sample, pan, volume, pitch) : 0;
}

uint32_t snd_SetVoice(uint32_t handle, int32_t pan, int32_t volume, uint32_t pitch) {
  return snd_SoundOn.load() ? mix_SetVoice(handle, pan, volume, pitch) : 0;
}

uint32_t snd_SetLoopVoice(int32_t channel, int32_t pan, int32_t volume, uint32_t pitch) {
  return snd_SoundOn.load() ? mix_SetLoopVoice(channel, pan, volume, pitch) : 0;
}

uint32_t snd_FindVoice(uint32_t handle) { return snd_SoundOn.load() ? mix_FindVoice(handle) : 0; }

int32_t snd_CountSampleVoices(const SND_SAMP* sample) { return snd_SoundOn.load() ? mix_CountSampleVoices(sample) : 0; }

uint32_t snd_StopVoice(uint32_t handle) {
  if (snd_SoundOn.load()) mix_StopVoice(handle);
  return 0;
}

uint32_t snd_StopLoopVoice(int32_t channel) {
  if (snd_SoundOn.load()) mix_StopLoopVoice(channel);
  return 0;
}

uint32_t snd_ReserveChannel(int32_t channel, int32_t flag) {
  if (snd_SoundOn.load()) mix_SetChannelReserved(channel, flag);
  return 0;
}

int32_t snd_ChannelActive(int32_t channel) { return mix_ChannelActive(channel); }

uint32_t snd_SetEndRoutine(SND_END_ROUTINE routine) {
  if (snd_SoundOn.load()) mix_SetEndRoutine(routine);
  return 0;
}

void snd_PostEndOfSound(uint32_t value) {
  plat_PostRoutine(app_State.main_window, snd_OnSoundEnded, static_cast<intptr_t>(value));
}

void snd_DefaultEndRoutine(uint32_t user_value, const void*) { snd_PostEndOfSound(user_value); }
