// Stand-in: the sound-trigger banks and the playing of requests, until the bank module (W2-18) replaces them.
#pragma once
#include <cstdint>

#include "sound/snd_request.h"

// A bank as its callers see it: the file's name; the stand-in holds nothing else.
struct _SNDTRIG_BANK {
  char name[128];
  uint32_t voice_limit;
  uint32_t minimum_volume;
  int32_t loaded;
};

// 1 when the bank file exists (its name is kept), else 0 and the record is zeroed.
int32_t snd_LoadTriggerBank(const char* name, _SNDTRIG_BANK* bank);
void snd_FreeTriggerBank(_SNDTRIG_BANK* bank);
// Nothing is marked or preloaded: 0.
int32_t snd_MarkForPreload(const char* name, _SNDTRIG_BANK* bank);
int32_t snd_PreloadMarked(_SNDTRIG_BANK* bank);
// 0: the bank has no triggers to play.
int32_t snd_PlayTrigger(const _SOUND_REQUEST* request, _SNDTRIG_BANK* bank);
