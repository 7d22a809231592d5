// Sound pumps. The sound device arrives with the sound module; until then there is
// nothing to pump.
#include "sound/snd.h"

void snd_OnWaveBufferDone() {}
void snd_CdAudioPump() {}
void snd_PumpWaveStream() {}
void snd_MidiWatchdog() {}
