// Stand-in: a frame of the flight draws nothing; the frame composition work replaces it.
#include "graphics/view/frame_render.h"

void frame_Render() {}
