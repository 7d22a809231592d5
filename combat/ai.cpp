// Stand-in: mission-unit AI; the AI module of a later wave replaces it.
// Only the product's unit kind lives here; no unit groups or mission statistics exist to count a loss in.
#include "combat/ai.h"

int32_t ai_ProductUnitKind = 0;

void ai_CountUnitLoss(DCB*) {}
