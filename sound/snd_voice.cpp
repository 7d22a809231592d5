// Stand-in: the voice-file player, silent; the speech player replaces it.
#include "sound/snd_voice.h"

void app_VoiceInit() {}
void app_VoiceShutdown() {}
int32_t app_VoicePlay(const char*, int32_t) { return -1; }
