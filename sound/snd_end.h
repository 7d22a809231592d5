// The sound banks' end routine, and what reached the window thread's end of tracked sounds.
#pragma once
#include <cstdint>

#include "sound/snd_samp.h"

// The end routine every trigger-bank load installs in the mixer (value, sample); start-up
// replaces the default with the frame's sound-event sink.
extern SND_END_ROUTINE snd_BankEndRoutine;
// The values that reached the window thread's end, and the last one.
int32_t snd_EndOfSoundCount();
uint32_t snd_LastEndOfSound();
