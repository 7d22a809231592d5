// Rasteriser family. The span routines arrive with the rasteriser; until then only the
// choice is kept.
#include "graphics/rast.h"

namespace {
// The family chosen at start-up.
int32_t g_family = 1;
}  // namespace

void rast_SelectFamily(int32_t family) { g_family = family; }
int32_t rast_Family() { return g_family; }
