// Stand-in: the window thread's end of a tracked bank sound and the MIDI and CD-audio pumps; the sound-trigger
// banks (W2-18) and the music players replace them.
#include "sound/snd.h"
#include "sound/snd_samp.h"

// No bank plays tracked sounds yet, so an ended one has nothing to release.
void snd_OnSoundEnded(intptr_t) {}

// No MIDI song or CD track plays yet: the pumps stay idle.
void snd_CdAudioPump() {}
void snd_MidiWatchdog() {}
