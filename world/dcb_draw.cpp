// Stand-in: the standard draw routine of world objects; object drawing (W2-07) replaces it.
// Objects draw nothing.
#include "world/dcb.h"

void dcb_Draw(DCB*) {}
