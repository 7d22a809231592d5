// Stand-in: mission-unit AI; the AI module of a later wave replaces it.
// Mission-unit AI: the product values it compares units with, and the bookkeeping the object code calls.
#pragma once
#include <cstdint>

struct DCB;

// The unit kind number of the product's own aircraft (set with the product profile).
extern int32_t ai_ProductUnitKind;

// Counts a destroyed object in the mission statistics and its group's alive count.
void ai_CountUnitLoss(DCB* object);
