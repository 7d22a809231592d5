// Stand-in: the game's sound request record and the one global request snd_Request; the sound-trigger bank's module
// (W2-18) replaces it.
#include "sound/snd_request.h"

// Filled by each caller before it plays.
_SOUND_REQUEST snd_Request;
