// The stream ring: sixteen slots that producers on the window thread fill and the mixer's
// stream voice plays back to back, and the pump of the message loops.
#include "sound/snd_stream.h"

#include <atomic>
#include <mutex>

#include "sound/snd.h"
#include "sound/snd_mix.h"

namespace {

constexpr uint32_t kSlots = 16;

// The ring: the producer writes a slot while it is not pending and then publishes it; the
// mixer copies a pending slot, moves the read index on and then clears the slot. The stream
// voice is the mixer's. Emptied by the init and by a reset (both with the lock held).
struct StreamRing {
  _MIX_CHANNEL voice;
  _MIX_CHANNEL slot[kSlots];
  std::atomic<uint8_t> pending[kSlots];
  std::atomic<uint32_t> read{0};
  uint32_t write = 0;  // the producer's
};
StreamRing g_ring;

int32_t level_gain(int32_t music, uint32_t shift) {
  shift &= 0xFF;
  if (shift > 31) shift = 31;
  return (music >> 1) >> shift;
}

void set_gains(_MIX_CHANNEL* slot, int32_t music) {
  slot->left_gain = level_gain(music, slot->volume_shift & 0xFF);
  slot->right_gain = level_gain(music, (slot->volume_shift >> 8) & 0xFF);
}

}  // namespace

void stream_InitLocked() {
  for (uint32_t i = 0; i < kSlots; ++i) g_ring.pending[i].store(0);
  g_ring.voice = mix_SilentStream();
  g_ring.read.store(0);
  g_ring.write = 0;
}

void stream_Frame(int32_t* left, int32_t* right) {
  _MIX_CHANNEL& v = g_ring.voice;
  uint64_t next = static_cast<uint64_t>(v.position) + static_cast<uint32_t>(v.step);
  if (next >= static_cast<uint64_t>(v.length) << 10) {
    uint32_t r = g_ring.read.load(std::memory_order_relaxed);
    if (g_ring.pending[r].load(std::memory_order_acquire)) {
      v = g_ring.slot[r];
      // The read index moves on before the slot is freed, so the count never passes fourteen.
      g_ring.read.store((r + 1) % kSlots, std::memory_order_release);
      g_ring.pending[r].store(0, std::memory_order_release);
    } else {
      v = mix_SilentStream();
    }
  } else {
    v.position = static_cast<uint32_t>(next);
  }
  int64_t at = static_cast<int64_t>((v.position >> 10) & ~1u) - v.length;
  *left += (static_cast<int32_t>(v.data_end[at]) - 128) * v.left_gain;
  *right += (static_cast<int32_t>(v.data_end[at + 1]) - 128) * v.right_gain;
}

void stream_SilenceRangeLocked(const uint8_t* begin, const uint8_t* end) {
  auto inside = [&](const _MIX_CHANNEL& r) { return r.data_end > begin && r.data_end - r.length < end; };
  if (inside(g_ring.voice)) g_ring.voice = mix_SilentStream();
  // A queued buffer inside the range would play after freed ones: the ring is emptied.
  for (uint32_t i = 0; i < kSlots; ++i)
    if (g_ring.pending[i].load() && inside(g_ring.slot[i])) {
      for (uint32_t j = 0; j < kSlots; ++j) g_ring.pending[j].store(0);
      g_ring.read.store(0);
      g_ring.write = 0;
      break;
    }
}

int32_t snd_QueueStreamBuffer(const void* data, uint32_t length, uint32_t left_shift, uint32_t right_shift) {
  if (!snd_SoundOn.load()) return 0;
  uint32_t w = g_ring.write;
  for (uint32_t k = 0; k < 3; ++k)
    if (g_ring.pending[(w + k) % kSlots].load(std::memory_order_acquire)) return 0;
  // Whole frames only, within the reach of a 22.10 position.
  if (length > (SND_SAMP_MAX_LENGTH & ~1u)) length = SND_SAMP_MAX_LENGTH & ~1u;
  length &= ~1u;
  if (!data || length < 2) return 1;
  _MIX_CHANNEL& s = g_ring.slot[w];
  s = _MIX_CHANNEL{};
  s.data_end = static_cast<const uint8_t*>(data) + length;
  s.length = length;
  s.step = 2 * MIX_ONE;
  s.position = MIX_ONE;
  s.volume_shift = (left_shift & 0xFF) | ((right_shift & 0xFF) << 8);
  set_gains(&s, snd_MusicVolume.load());
  g_ring.pending[w].store(1, std::memory_order_release);
  g_ring.write = (w + 1) % kSlots;
  return 1;
}

int32_t snd_StreamQueued() {
  return static_cast<int32_t>((g_ring.write + kSlots - g_ring.read.load(std::memory_order_acquire)) % kSlots);
}

void snd_ResetStream() {
  if (!snd_SoundOn.load()) return;
  mix_Lock();
  stream_InitLocked();
  mix_Unlock();
}

// The music volume reaches every slot, pending or not; the buffer playing keeps its gains.
void stream_SetMusicGains(int32_t music) {
  mix_Lock();
  for (uint32_t i = 0; i < kSlots; ++i) set_gains(&g_ring.slot[i], music);
  mix_Unlock();
}

// No part of the game opens a stream from a WAV file, so there is nothing to pump.
void snd_PumpWaveStream() {}
