// Mission-unit AI. The behaviours arrive with the AI module; until then only the product's
// unit kind lives here, and no unit groups or mission statistics exist to count a loss in.
#include "combat/ai.h"

int32_t ai_ProductUnitKind = 0;

void ai_CountUnitLoss(DCB*) {}
