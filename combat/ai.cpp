// Mission-unit AI. The behaviours arrive with the AI module; until then only the product's
// unit kind lives here.
#include "combat/ai.h"

int32_t ai_ProductUnitKind = 0;
