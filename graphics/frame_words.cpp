// The frame's shared words that frame composition and the view selection write and the
// screen services read: they live in the lowest layer that reads them.
#include "graphics/frame.h"

uint32_t frame_Counter = 0;
uint32_t view_Flags = 0;
