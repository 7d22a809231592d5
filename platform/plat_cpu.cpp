// The processor's floating-point control.
#include "platform/plat_cpu.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

void plat_SetFloatRounding() {
  std::fesetround(FE_TONEAREST);
#if defined(__x86_64__) || defined(__i386__)
  // Nearest rounding, all six exceptions masked, no flush-to-zero.
  _mm_setcsr(0x1F80);
#endif
}
