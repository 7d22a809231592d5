// Stand-in: the sound device's pumps; the sound device and mixer (W2-17) replace it.
// No device opens and there is nothing to pump.
#include "sound/snd.h"

int32_t snd_SoundOn = 0;

void snd_Init(int32_t) { snd_SoundOn = 0; }
void snd_Shutdown() { snd_SoundOn = 0; }
void snd_OnWaveBufferDone() {}
void snd_CdAudioPump() {}
void snd_PumpWaveStream() {}
void snd_MidiWatchdog() {}
