// The hardware renderer binding. The plug-in arrives with the display module; until
// then none is bound and its control slot answers 0.
#include "graphics/hw3d.h"

int32_t hw3d_Available = 0;
int32_t hw3d_Active = 0;

int32_t hw3d_Control(int32_t) { return 0; }
