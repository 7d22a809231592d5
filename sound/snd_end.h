// Stand-in: the end-of-sound hand-over of the sound banks, until the mixer and the trigger banks bring the real one.
#pragma once
#include <cstdint>

// The end routine every later trigger-bank load installs in the mixer (value, sample).
extern void (*snd_BankEndRoutine)(uint32_t value, const void* sample);
// Hands an ended sound's value to the window thread.
void snd_PostEndOfSound(uint32_t value);
// The values handed over so far and the last one (no handler takes them yet).
int32_t snd_EndOfSoundCount();
uint32_t snd_LastEndOfSound();
