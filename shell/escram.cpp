// The text scrambler: seeds from the key phrase, one generator step per letter.
#include "shell/escram.h"

#include <cstring>

#include "shell/estr.h"

namespace {

// The transform's constants: fixed for the whole program, stored texts are prepared with them.
constexpr uint32_t kSeedWithoutPhrase = 0x5A3C;
constexpr uint32_t kSeedAddend = 0x0D17;
constexpr uint32_t kMultiplier = 0x6F35;
constexpr uint32_t kIncrement = 0x1B59;

// The generator; seeded at the start of every transform.
uint32_t g_state = 0;

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// Advances the generator for a letter and shifts it by direction x (state mod 26).
void step(char* p, int32_t direction) {
  const char c = *p;
  if (!is_lower(c) && !is_upper(c)) return;
  g_state = (g_state * kMultiplier + kIncrement) & 0xFFFF;
  const char first = is_lower(c) ? 'a' : 'A';
  int32_t place = (c - first) - direction * static_cast<int32_t>(g_state % 26);
  place %= 26;
  if (place < 0) place += 26;
  *p = static_cast<char>(first + place);
}

}  // namespace

uint32_t escram_SeedFromPhrase(const char* phrase) {
  if (!phrase) return kSeedWithoutPhrase;
  uint32_t sum = 0;
  uint32_t n = 0;
  for (; phrase[n]; n++) {
    const int32_t c = static_cast<signed char>(phrase[n]);
    sum += static_cast<uint32_t>(c * c) + n;
  }
  return sum + n + kSeedAddend;
}

void escram_TransformLetter(char* character) {
  if (character) step(character, 1);
}

void escram_TransformBuffer(char* buffer, int32_t count, const char* phrase) {
  if (!buffer || count < 1) return;
  g_state = escram_SeedFromPhrase(phrase);
  for (int32_t i = 0; i < count; i++) step(&buffer[i], 1);
}

void escram_TransformString(char* text, const char* phrase) {
  if (!text) return;
  g_state = escram_SeedFromPhrase(phrase);
  for (char* p = text; *p; p++) step(p, 1);
}

void escram_ScrambleString(char* text, const char* phrase) {
  if (!text) return;
  g_state = escram_SeedFromPhrase(phrase);
  for (char* p = text; *p; p++) step(p, -1);
}

int32_t escram_MatchTransformed(const char* typed, const char* stored, const char* phrase) {
  if (!typed || !stored) return 0;
  char work[ESCRAM_WORK_SIZE];
  size_t length = 0;
  while (length < sizeof(work) && stored[length]) length++;
  if (length >= sizeof(work)) return 0;
  std::memcpy(work, stored, length + 1);
  escram_TransformString(work, phrase);
  return estr_EqualNoCase(typed, work) ? 1 : 0;
}
