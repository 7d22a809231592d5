// Joystick devices. They arrive with the input module; until then no joystick is read.
#include "shell/ejoy.h"

void ejoy_Reset() {}
void ejoy_EndFrame() {}
void ejoy_Update() {}
