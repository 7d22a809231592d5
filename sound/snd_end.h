// Stand-in: the sound banks' end routine and the window thread's end of a tracked bank sound; the sound-trigger
// banks (W2-18) replace them.
#pragma once
#include <cstdint>

#include "sound/snd_samp.h"

// The end routine every later trigger-bank load installs in the mixer (value, sample).
extern SND_END_ROUTINE snd_BankEndRoutine;
// The values that reached the window thread's end (no bank releases anything yet), and the last.
int32_t snd_EndOfSoundCount();
uint32_t snd_LastEndOfSound();
