// The 2-D drawing context record.
#include "graphics/gfx_context.h"

_GFX_CONTEXT gfx_Context;
