// The frame's shared words that frame composition and the view slots write and the screen
// services read.
#include "graphics/frame.h"

uint32_t frame_Counter = 0;
uint32_t view_Flags = 0;
