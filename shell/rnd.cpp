// The program's random generators: a 16-bit one and two rotate-add ones, reseeded only at a start.
#include "shell/rnd.h"

#include <bit>

namespace {

// Generator states: set at program start (and by rnd_ResetSeeds at a start), so every run draws the same sequences.
constexpr uint32_t kRotateStart = 0x2B0749C1u;
uint32_t rnd_Seed = 0;
uint32_t rnd_RotateSeed = kRotateStart;
uint32_t rnd_RotateSeedAlt = kRotateStart;

uint32_t rotate_add(uint32_t x) { return std::rotl(std::rotl(x, 11) + x, 3); }

}  // namespace

int32_t rnd_Next() {
  rnd_Seed = (rnd_Seed * 0x04B05731u + 1u) & 0xFFFFu;
  return static_cast<int32_t>(rnd_Seed);
}

int32_t rnd_Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  int64_t span = static_cast<int64_t>(max) - min + 1;
  return static_cast<int32_t>(min + rnd_Next() % span);
}

uint32_t rnd_RotateNext() {
  rnd_RotateSeed = rotate_add(rnd_RotateSeed);
  return rnd_RotateSeed;
}

uint32_t rnd_RotateNextAlt() {
  rnd_RotateSeedAlt = rotate_add(rnd_RotateSeedAlt);
  return rnd_RotateSeedAlt;
}

void rnd_ResetSeeds() {
  rnd_Seed = 0;
  rnd_RotateSeed = rnd_RotateSeedAlt = kRotateStart;
}
