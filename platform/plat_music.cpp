// The music devices' way into the sound output: rendered on the caller's steps for the hand-driven
// device, or ahead into a ring by the music thread for the SDL device's callback to add.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/plat_cdaudio.h"
#include "platform/plat_internal.h"
#include "platform/plat_midi.h"

namespace {

// Mixes the MIDI and CD devices' music into 16-bit little-endian stereo output, four bytes to a
// frame. There are two ways in: plat_internal_MusicRenderAdd renders on the caller's thread, while
// fill_ring renders on its own thread into g_ring and plat_internal_MusicRingAdd takes the frames
// out. The ring has one writer and one reader and uses no lock, because each side moves only its
// own counter while the thread runs.
constexpr uint32_t kChunkFrames = 256;
constexpr uint32_t kRingFrames = 4096;  // about 0.19 s ahead

struct MusicRing {
  std::thread thread;
  std::atomic<bool> running{false};
  int16_t frames[kRingFrames * 2] = {};
  // Both counters run on freely and wrap at 2^32; only the slot is taken modulo kRingFrames. The
  // ring size must divide 2^32, as 4096 does, or slots would jump at the wrap.
  std::atomic<uint32_t> written{0};  // frames, moved by the thread
  std::atomic<uint32_t> read{0};     // frames, moved by the callback
};
MusicRing g_ring;

int16_t saturate(int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

// Bytes FF FF give 65535, which the signed cast turns into -1.
int32_t sample_at(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

void store_at(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF);
  p[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

// The devices' next frames, saturated.
void render(int16_t* out, uint32_t frames) {
  // Holds one chunk, so frames must not exceed kChunkFrames. The 32-bit sums let the devices mix
  // before clipping: a sum of 40000 becomes 32767 only at the end.
  int32_t sums[kChunkFrames * 2];
  std::memset(sums, 0, sizeof(int32_t) * frames * 2);
  plat_internal_MidiRender(sums, frames);
  plat_internal_CdRender(sums, frames);
  for (uint32_t i = 0; i < frames * 2; ++i) out[i] = saturate(sums[i]);
}

void add_frames(uint8_t* output, const int16_t* music, uint32_t frames) {
  for (uint32_t i = 0; i < frames * 2; ++i) store_at(output + i * 2, saturate(sample_at(output + i * 2) + music[i]));
}

void fill_ring() {
  while (g_ring.running.load(std::memory_order_acquire)) {
    uint32_t w = g_ring.written.load(std::memory_order_relaxed);
    uint32_t r = g_ring.read.load(std::memory_order_acquire);
    // Nothing to play: the callback finds the ring empty and adds nothing.
    if (!plat_internal_MusicActive()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // Waits until a whole chunk fits: with 3896 frames unread it sleeps, with 3840 it renders.
    if (w - r > kRingFrames - kChunkFrames) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    int16_t chunk[kChunkFrames * 2];
    render(chunk, kChunkFrames);
    for (uint32_t i = 0; i < kChunkFrames; ++i) {
      uint32_t slot = (w + i) % kRingFrames;
      g_ring.frames[slot * 2] = chunk[i * 2];
      g_ring.frames[slot * 2 + 1] = chunk[i * 2 + 1];
    }
    // Release order publishes the frames before the count that covers them; the acquire load in
    // plat_internal_MusicRingAdd pairs with it.
    g_ring.written.store(w + kChunkFrames, std::memory_order_release);
  }
}

}  // namespace

bool plat_internal_MusicActive() { return plat_CdPlaying() || plat_MidiStreamIsOpen(); }

void plat_internal_MusicRenderAdd(uint8_t* output, uint32_t bytes) {
  if (!plat_internal_MusicActive()) return;
  uint32_t frames = bytes / 4;
  while (frames > 0) {
    // render takes one chunk at most, so 600 frames go as 256, 256 and 88.
    uint32_t n = frames < kChunkFrames ? frames : kChunkFrames;
    int16_t chunk[kChunkFrames * 2];
    render(chunk, n);
    add_frames(output, chunk, n);
    output += n * 4;
    frames -= n;
  }
}

void plat_internal_MusicRingAdd(uint8_t* output, uint32_t bytes) {
  uint32_t frames = bytes / 4;
  uint32_t r = g_ring.read.load(std::memory_order_relaxed);
  uint32_t available = g_ring.written.load(std::memory_order_acquire) - r;
  // When the ring runs short, the rest of the output is left as it was; the callback never waits.
  if (frames > available) frames = available;
  for (uint32_t i = 0; i < frames; ++i) {
    uint32_t slot = (r + i) % kRingFrames;
    add_frames(output + i * 4, g_ring.frames + slot * 2, 1);
  }
  // Stored after the frames have been read, since it lets the thread overwrite their slots.
  g_ring.read.store(r + frames, std::memory_order_release);
}

void plat_internal_MusicThreadStart() {
  if (g_ring.running.load()) return;
  g_ring.written.store(0);
  g_ring.read.store(0);
  g_ring.running.store(true, std::memory_order_release);
  g_ring.thread = std::thread(fill_ring);
}

void plat_internal_MusicThreadStop() {
  if (!g_ring.running.load()) return;
  // Must come before the join, or fill_ring would never leave its loop.
  g_ring.running.store(false, std::memory_order_release);
  if (g_ring.thread.joinable()) g_ring.thread.join();
}
