// The standard draw routine of world objects. Drawing arrives with the object renderer; until
// then objects draw nothing.
#include "world/dcb.h"

void dcb_Draw(DCB*) {}
