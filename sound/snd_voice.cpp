// The voice-file player: loads a spoken message, replaces the one that plays and starts it
// tracked; a stop releases the sample under the mixer's lock once its channel is silenced.
#include "sound/snd_voice.h"

#include <cstring>

#include "shell/file.h"
#include "shell/mem.h"
#include "shell/settings.h"
#include "sound/snd.h"
#include "sound/snd_samp.h"

namespace {

// The longest plain file name a voice file may have.
constexpr size_t kNameMax = 15;

struct VoicePlayer {
  bool initialised = false;
  SND_SAMP* sample = nullptr;  // owned; null when idle
  uint32_t handle = 0;
  int32_t message = 0;
  int32_t pan = 0;
  uint32_t pitch = 0;
  int32_t volume = 255;
  char name[kNameMax + 1] = {};
};
VoicePlayer g_voice;

bool plain_name(const char* name) {
  size_t n = std::strlen(name);
  if (n == 0 || n > kNameMax) return false;
  if (std::strpbrk(name, "/\\:")) return false;
  return std::strstr(name, "..") == nullptr;
}

bool is_variant_letter(char c) { return c == 'E' || c == 'e' || c == 'R' || c == 'r'; }

}  // namespace

void app_VoiceInit() {
  if (g_voice.initialised) return;
  g_voice = VoicePlayer{};
  g_voice.initialised = true;
}

void app_VoiceStop() {
  if (!g_voice.initialised || !g_voice.sample) return;
  if (g_voice.handle && snd_FindVoice(g_voice.handle)) snd_StopVoice(g_voice.handle);
  // The stop reaches the mixer only at its next call: the channel is silenced here, under the
  // lock, so that no channel reads the sample once it is freed.
  snd_LockMixer();
  snd_SilenceMemory(g_voice.sample, static_cast<uint32_t>(sizeof(SND_SAMP) + g_voice.sample->length), 1);
  mem_Free(g_voice.sample);
  snd_UnlockMixer();
  g_voice.sample = nullptr;
  g_voice.handle = 0;
  g_voice.message = 0;
  g_voice.name[0] = 0;
}

void app_VoiceShutdown() {
  if (!g_voice.initialised) return;
  app_VoiceStop();
  g_voice.initialised = false;
}

int32_t app_VoicePlay(const char* file_name, int32_t message_number) {
  if (!g_voice.initialised || !file_name || !plain_name(file_name)) return -1;
  char name[kNameMax + 1];
  std::strcpy(name, file_name);
  if (std::strlen(name) > 4 && is_variant_letter(name[3])) name[3] = settings_Current.dialogue_on ? 'R' : 'E';
  if (!file_ExistsEx(name)) return -1;
  SND_SAMP* sample = snd_LoadSample(name);
  if (!sample) return -1;
  app_VoiceStop();
  g_voice.sample = sample;
  g_voice.message = message_number;
  std::strcpy(g_voice.name, name);
  int32_t volume = settings_Current.voice_volume;
  g_voice.volume = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
  g_voice.handle = snd_PlaySampleTracked(sample, g_voice.pan, g_voice.volume, g_voice.pitch,
                                         static_cast<uint32_t>(message_number) | 0x80000000u);
  return 0;
}

uint32_t app_VoiceHandle() { return g_voice.handle; }
const char* app_VoiceFileName() { return g_voice.name; }
