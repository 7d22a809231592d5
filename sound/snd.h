// The sound device's pumps that the window thread runs.
#pragma once

void snd_OnWaveBufferDone();
void snd_CdAudioPump();
void snd_PumpWaveStream();
void snd_MidiWatchdog();
