// Mission-unit bookkeeping. The AI arrives with the mission code; until then no unit groups
// or mission statistics exist to count in.
#include "combat/ai.h"

void ai_CountUnitLoss(DCB*) {}
