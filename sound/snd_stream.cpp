// Stand-in: the sound device's stream ring, until the mixer brings the real one; with no mixer
// to play them, no buffer is ever queued.
#include "sound/snd_stream.h"

int32_t snd_QueueStreamBuffer(const void*, uint32_t, uint32_t, uint32_t) { return 0; }
int32_t snd_StreamQueued() { return 0; }
void snd_ResetStream() {}
