// Mission-unit AI: the product values it compares units with.
#pragma once
#include <cstdint>

// The unit kind number of the product's own aircraft (set with the product profile).
extern int32_t ai_ProductUnitKind;
