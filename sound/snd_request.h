// The game's sound request record and the sound-trigger bank entry points.
#pragma once
#include <cstdint>

struct _SNDTRIG_BANK;

// The playing parameters and trigger keys of one sound request.
struct _SOUND_REQUEST {
  int32_t pitch;                          // 16.16 factor; 0 = 1.0
  int32_t pan;                            // pan angle
  int32_t volume;                         // 0-255
  int32_t channel;                        // -1 = any free channel
  uint32_t flags;                         // bit 0 ignore the voice limit; bit 1 tracked play
  int32_t distance;                       // 16.16, in the units of the layer ranges
  void (*completion)(uint32_t argument);  // called once a tracked sound has ended; null = none
  uint32_t completion_argument;
  uint16_t keys[3];  // class, event, variant
  uint16_t fourth_key;
};

// The level's bank, loaded with each level.
extern _SNDTRIG_BANK snd_GameBank;

// 0 when the request is null or the bank has no trigger array; -1 when no trigger matches or
// the voice limit stops the sound; else a sound's handle (0 when nothing started) or the number
// of set voices looked at.
int32_t snd_PlayTrigger(const _SOUND_REQUEST* request, _SNDTRIG_BANK* bank);
// Answers the previous mask (initially 6).
uint32_t snd_SetConditionMask(uint32_t mask);
// A copy of the last request handed to snd_PlayTrigger (zero before the first and after a
// clear), for the developer read-outs and the tests.
const _SOUND_REQUEST& snd_LastRequest();
void snd_ClearLastRequest();
