// Stand-in: the end-of-sound hand-over of the sound banks, until the mixer and the trigger banks bring the real one;
// with no tracked sounds there is no handler to post to, so the values are only counted.
#include "sound/snd_end.h"

#include <atomic>

void (*snd_BankEndRoutine)(uint32_t value, const void* sample) = nullptr;

namespace {
std::atomic<int32_t> g_count{0};
std::atomic<uint32_t> g_last{0};
}  // namespace

void snd_PostEndOfSound(uint32_t value) {
  g_last = value;
  g_count.fetch_add(1);
}

int32_t snd_EndOfSoundCount() { return g_count.load(); }
uint32_t snd_LastEndOfSound() { return g_last.load(); }
