// 2-D drawing. The drawing context arrives with the 2-D module; until then there is
// nothing to set up.
#include "graphics/draw.h"

void draw_Init() {}
