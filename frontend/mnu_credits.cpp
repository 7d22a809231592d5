// Stand-in: the credits scroller's tick, until the credits screen is built; it does nothing.
#include "frontend/mnu_engine.h"

void mnu_CreditsTick(_MNU_CONTEXT*) {}
