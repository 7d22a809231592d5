// Stand-in: the game's sound request record and the one global request snd_Request; the sound-trigger bank's module
// (W2-18) replaces it.
#pragma once
#include <cstdint>

// The playing parameters and trigger keys of one sound request.
struct _SOUND_REQUEST {
  int32_t pitch;     // 16.16 factor; 0 = 1.0
  int32_t pan;       // pan angle
  int32_t volume;    // 0-255
  int32_t channel;   // -1 = any free channel
  uint32_t flags;    // bit 0 ignore the voice limit; bit 1 tracked play
  int32_t distance;  // 16.16
  void (*completion)(uint32_t argument);
  uint32_t completion_argument;
  uint16_t keys[3];  // class, event, variant
  uint16_t fourth_key;
};

// The request that the game's call sites fill before they play a trigger.
extern _SOUND_REQUEST snd_Request;
