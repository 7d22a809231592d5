// Stand-in: the sound device's pumps; the sound device and mixer (W2-17) replace it.
// The sound device's pumps that the window thread runs.
#pragma once
#include <cstdint>

void snd_OnWaveBufferDone();
void snd_CdAudioPump();
void snd_PumpWaveStream();
void snd_MidiWatchdog();

// 1 while a sound device is open.
extern int32_t snd_SoundOn;
// Opens the sound device (0 automatic choice, 1 the mixing device, 2 the wave device);
// snd_SoundOn tells whether one opened.
void snd_Init(int32_t type);
void snd_Shutdown();
