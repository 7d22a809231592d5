// Stand-in: the frame services; frame composition (W2-05) and the session's mission events replace it.
// An external event and a sound notice reach nobody.
#include "graphics/frame.h"

void frame_PostExternalEvent() {}
void frame_InstallSoundEventHook() {}
