// Stand-in: the sound-trigger banks and sound requests, until the bank module replaces them; nothing plays.
#pragma once
#include <cstdint>

// One request to play a bank sound by its three trigger keys.
struct _SOUND_REQUEST {
  int32_t pitch;     // 16.16 factor; 0 = 1.0
  int32_t pan;       // pan angle, 256 steps
  int32_t volume;    // 0-255
  int32_t channel;   // mixer channel, -1 = any free channel
  uint32_t flags;    // bit 0 ignore the voice limit, bit 1 tracked play
  int32_t distance;  // 16.16, in the units of the layer ranges
  void (*completion)(uint32_t argument);
  uint32_t completion_argument;
  uint16_t keys[3];  // class, event, variant
  uint16_t fourth;   // not read by the player
};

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
