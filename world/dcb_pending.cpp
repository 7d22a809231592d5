// Stand-ins until the pak model module arrives.
#include "world/dcb_pending.h"

DCB_ROUTINE pib_AnimationRoutineForType(int32_t) { return nullptr; }

// Drawing comes with the object renderer.
void dcb_Draw(DCB*) {}
