// Stand-in: the sound banks' end routine and the window thread's end of a tracked bank sound; the sound-trigger
// banks (W2-18) replace them. With no bank loaded, an ended value is only counted.
#include "sound/snd_end.h"

#include <atomic>

SND_END_ROUTINE snd_BankEndRoutine = snd_DefaultEndRoutine;

namespace {
// Window thread: the values received.
std::atomic<int32_t> g_count{0};
std::atomic<uint32_t> g_last{0};
}  // namespace

void snd_OnSoundEnded(intptr_t value) {
  g_last = static_cast<uint32_t>(value);
  g_count.fetch_add(1);
}

int32_t snd_EndOfSoundCount() { return g_count.load(); }
uint32_t snd_LastEndOfSound() { return g_last.load(); }
