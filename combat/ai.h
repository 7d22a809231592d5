// The mission units' bookkeeping that the object code calls.
#pragma once

struct DCB;

// Counts a destroyed object in the mission statistics and its group's alive count.
void ai_CountUnitLoss(DCB* object);
