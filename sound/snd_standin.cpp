// Stand-in: the MIDI and CD-audio pumps, idle until the music players replace them.
#include "sound/snd.h"

// No MIDI song or CD track plays yet.
void snd_CdAudioPump() {}
void snd_MidiWatchdog() {}
