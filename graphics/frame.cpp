// Frame services. The mission events arrive with the session and mission modules;
// until then an external event reaches nobody.
#include "graphics/frame.h"

void frame_PostExternalEvent() {}
