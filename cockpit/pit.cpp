// The cockpit's models and its remap flag, which the frame and the level read.
#include "cockpit/pit.h"

_PAK_HEADER* pit_CockpitModel = nullptr;
_PAK_HEADER* pit_GlassModel = nullptr;
int32_t pit_SecondRemap = 0;
