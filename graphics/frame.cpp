// Frame services. The mission events and the sound notices arrive with the session and
// mission modules; until then an external event reaches nobody.
#include "graphics/frame.h"

void frame_PostExternalEvent() {}
void frame_InstallSoundEventHook() {}
