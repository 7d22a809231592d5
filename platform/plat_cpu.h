// The processor's floating-point control.
#pragma once

// Rounding to nearest (ties to even) with every floating-point exception masked, for the
// rendering code's float-to-integer conversions.
void plat_SetFloatRounding();
