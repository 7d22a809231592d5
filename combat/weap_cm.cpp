// Stand-in: no chaff or flare is ever released, so the lists are always empty.
#include "combat/weap_cm.h"

void weap_ResetCountermeasures() {}
