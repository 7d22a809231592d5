// Stand-in: the sound-trigger banks and the playing of requests, until the bank module (W2-18) replaces them.
#include "sound/sndtrig.h"

#include <cstring>

#include "shell/file.h"

int32_t snd_LoadTriggerBank(const char* name, _SNDTRIG_BANK* bank) {
  if (!bank) return 0;
  std::memset(bank, 0, sizeof(*bank));
  if (!name || !file_ExistsEx(name)) return 0;
  std::strncpy(bank->name, name, sizeof(bank->name) - 1);
  bank->loaded = 1;
  return 1;
}

void snd_FreeTriggerBank(_SNDTRIG_BANK* bank) {
  if (bank) std::memset(bank, 0, sizeof(*bank));
}

int32_t snd_MarkForPreload(const char*, _SNDTRIG_BANK*) { return 0; }
int32_t snd_PreloadMarked(_SNDTRIG_BANK*) { return 0; }
int32_t snd_PlayTrigger(const _SOUND_REQUEST*, _SNDTRIG_BANK*) { return 0; }
