// The video back end. It arrives with the display module; until then the program
// runs in a window.
#include "graphics/dd.h"

bool dd_IsWindowed() { return true; }
