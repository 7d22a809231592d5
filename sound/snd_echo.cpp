// The echo stage between the mixer's sums and their limiting: two cross-fed delay lines
// (levels 1 and 2) or a short running average (level 3); level 0 leaves the sums alone.
#include <cstring>
#include <mutex>

#include "sound/snd_mix.h"

namespace {

constexpr int32_t kArea = 16384;
constexpr int32_t kLineB = 8192;

// The stage: level and indices reset by snd_EchoInit; the area cleared by a change of level.
struct EchoState {
  int32_t level = 0;
  int32_t index_a = 0;  // level 3: the running sum
  int32_t index_b = 0;  // level 3: the index into the 32 entries
  int32_t area[kArea] = {};
};
EchoState g_echo;

void delay_lines(int32_t* left, int32_t* right, int32_t mask_a, int32_t last_b, int32_t k) {
  int32_t* a = g_echo.area;
  int32_t* b = g_echo.area + kLineB;
  int32_t& i = g_echo.index_a;
  int32_t& j = g_echo.index_b;
  int32_t from_b = b[j];
  *left += from_b;
  b[j] = (from_b + *right) >> k;
  int32_t from_a = a[i];
  *right += from_a;
  a[i] = (from_a + *left) >> k;
  j = j - 1 < 0 ? last_b : j - 1;
  i = (i - 1) & mask_a;
}

void average(int32_t* left, int32_t* right) {
  int32_t& sum = g_echo.index_a;
  int32_t& d = g_echo.index_b;
  int32_t both = *left + *right;
  sum = sum - g_echo.area[d] + both;
  g_echo.area[d] = both;
  d = (d + 1) & 31;
  *left += sum >> 6;
  *right += sum >> 6;
}

}  // namespace

void snd_EchoInit() {
  g_echo.level = 0;
  g_echo.index_a = g_echo.index_b = 0;
}

void snd_SetEcho(int32_t level) {
  if (level < 0 || level > 3) return;
  mix_Lock();
  if (level != g_echo.level) {
    g_echo.level = level;
    std::memset(g_echo.area, 0, sizeof g_echo.area);
    g_echo.index_a = g_echo.index_b = 0;
  }
  mix_Unlock();
}

int32_t snd_EchoLevel() {
  mix_Lock();
  int32_t level = g_echo.level;
  mix_Unlock();
  return level;
}

void echo_Frame(int32_t* left, int32_t* right) {
  switch (g_echo.level) {
    case 1: delay_lines(left, right, 4095, 3584, 4); break;
    case 2: delay_lines(left, right, 2047, 1792, 3); break;
    case 3: average(left, right); break;
    default: break;
  }
}
