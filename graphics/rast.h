// The software rasteriser's routine family.
#pragma once
#include <cstdint>

// 1 the plain routines, 2 the MMX routines.
void rast_SelectFamily(int32_t family);
int32_t rast_Family();
