// The hand-driven sound device for tests: a test moves its cursor, finishes its blocks and
// ticks its refill timer, and reads back what it played.
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plat_audio.h"
#include "platform/plat_internal.h"
#include "platform/plat_win.h"

namespace {

// 4 s of 22050 frames of 4 bytes is 352800 bytes. keep writes into the ring modulo this size and
// plat_AudioHandPlayed reads it back the same way, so both depend on this one constant.
constexpr uint32_t kKeptBytes = 4 * PLAT_AUDIO_RATE * PLAT_AUDIO_FRAME_BYTES;

// Everything the device holds; dropped when a device is selected.
struct HandDevice {
  uint32_t flags = 0;
  bool loop_open = false;
  std::vector<uint8_t> loop;  // empty until the buffer is made
  bool playing = false;
  // Byte offset into loop, below 17640 and a multiple of 4: it moves by whole frames and the
  // buffer length is itself a multiple of 4.
  uint32_t cursor = 0;
  bool wave_open = false;
  PLAT_HWND window = nullptr;
  // Oldest block in front. These are the caller's own blocks, not copies, so each must stay alive
  // until it is finished or the queue is cleared.
  std::deque<PLAT_WAVE_BLOCK*> queue;
  PLAT_AUDIO_TICK tick = nullptr;
  uintptr_t tick_user = 0;
  uint32_t timer_id = 0;
  std::string log;
  std::vector<uint8_t> kept = std::vector<uint8_t>(kKeptBytes);
  // Running total that does not wrap with the ring; taken modulo kKeptBytes it gives the place of
  // the next byte in kept.
  uint64_t played = 0;
};
HandDevice g_hand;
// Guards g_hand: a test and a mixing thread may both reach the device.
std::mutex g_hand_lock;
using Hold = std::lock_guard<std::mutex>;

// The caller holds g_hand_lock. The slots note a step before they check anything, so refused steps
// appear in the log too.
void note(const char* step) {
  if (!g_hand.log.empty()) g_hand.log += ' ';
  g_hand.log += step;
}

// The caller holds g_hand_lock. With played at 352796, eight bytes go to places 352796 to 352799
// and then 0 to 3, over the oldest ones.
void keep(const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) g_hand.kept[(g_hand.played + i) % kKeptBytes] = bytes[i];
  g_hand.played += count;
}

int32_t loop_create() {
  Hold hold(g_hand_lock);
  note("create");
  // The looping device and the wave device exclude each other: while either is open, neither can
  // be opened.
  if ((g_hand.flags & PLAT_HAND_NO_CREATE) || g_hand.loop_open || g_hand.wave_open) return -1;
  g_hand.loop_open = true;
  return 0;
}

int32_t loop_get_caps(uint32_t* flags) {
  Hold hold(g_hand_lock);
  note("caps");
  if (!g_hand.loop_open || (g_hand.flags & PLAT_HAND_NO_CAPS)) return -1;
  if (flags) *flags = (g_hand.flags & PLAT_HAND_EMULATED) ? PLAT_AUDIO_CAPS_EMULATED : 0;
  return 0;
}

void loop_release() {
  Hold hold(g_hand_lock);
  note("release");
  g_hand.loop_open = false;
  // An empty loop stands for "no buffer": lock, get_position and play answer -1 until
  // create_buffer fills it again. A started refill timer is left alone here.
  g_hand.loop.clear();
  g_hand.playing = false;
}

int32_t loop_create_buffer() {
  Hold hold(g_hand_lock);
  note("buffer");
  if (!g_hand.loop_open || (g_hand.flags & PLAT_HAND_NO_BUFFER)) return -1;
  g_hand.loop.assign(PLAT_AUDIO_LOOP_BYTES, 0);
  g_hand.cursor = 0;
  return 0;
}

int32_t loop_lock(uint8_t** data, uint32_t* bytes) {
  Hold hold(g_hand_lock);
  if (g_hand.loop.empty() || (g_hand.flags & PLAT_HAND_NO_LOCK)) return -1;
  if (data) *data = g_hand.loop.data();
  if (bytes) *bytes = PLAT_AUDIO_LOOP_BYTES;
  return 0;
}

void loop_unlock() {}

int32_t loop_get_position(uint32_t* play_cursor) {
  Hold hold(g_hand_lock);
  if (g_hand.loop.empty()) return -1;
  if (play_cursor) *play_cursor = g_hand.cursor;
  return 0;
}

int32_t loop_play() {
  Hold hold(g_hand_lock);
  note("play");
  if (g_hand.loop.empty()) return -1;
  g_hand.playing = true;
  return 0;
}

// The period is ignored, since ticks come only from plat_AudioHandTick. One tick is held at a
// time, so a second start replaces the first.
uint32_t timer_start(uint32_t, PLAT_AUDIO_TICK tick, uintptr_t user) {
  Hold hold(g_hand_lock);
  note("timer");
  if (!tick) return 0;
  g_hand.tick = tick;
  g_hand.tick_user = user;
  // Must not be 0, which is the answer for failure.
  g_hand.timer_id = 7;
  return g_hand.timer_id;
}

void timer_stop(uint32_t) {
  Hold hold(g_hand_lock);
  note("untimer");
  g_hand.tick = nullptr;
  g_hand.timer_id = 0;
}

int32_t wave_open(PLAT_HWND window) {
  Hold hold(g_hand_lock);
  note("open");
  if ((g_hand.flags & PLAT_HAND_NO_WAVE) || g_hand.loop_open || g_hand.wave_open) return -1;
  g_hand.wave_open = true;
  g_hand.window = window;
  return 0;
}

int32_t wave_reset() {
  Hold hold(g_hand_lock);
  note("reset");
  if (!g_hand.wave_open) return -1;
  // The blocks keep their prepared mark and get no done message; once they are out of the queue,
  // unprepare and close no longer refuse.
  g_hand.queue.clear();
  return 0;
}

// Compares addresses, not contents. The caller holds g_hand_lock.
bool queued(const PLAT_WAVE_BLOCK* block) {
  for (const PLAT_WAVE_BLOCK* b : g_hand.queue)
    if (b == block) return true;
  return false;
}

int32_t wave_prepare(PLAT_WAVE_BLOCK* block) {
  Hold hold(g_hand_lock);
  note("prepare");
  if (!g_hand.wave_open || !block || !block->data || (g_hand.flags & PLAT_HAND_NO_PREPARE)) return -1;
  block->prepared = 1;
  return 0;
}

int32_t wave_unprepare(PLAT_WAVE_BLOCK* block) {
  Hold hold(g_hand_lock);
  note("unprepare");
  if (!block || queued(block)) return -1;
  block->prepared = 0;
  return 0;
}

int32_t wave_write(PLAT_WAVE_BLOCK* block) {
  Hold hold(g_hand_lock);
  note("write");
  if (!g_hand.wave_open || !block || !block->prepared || (g_hand.flags & PLAT_HAND_NO_WRITE)) return -1;
  // Trims the caller's own block to whole frames: a length of 1003 becomes 1000.
  block->length -= block->length % PLAT_AUDIO_FRAME_BYTES;
  g_hand.queue.push_back(block);
  return 0;
}

int32_t wave_close() {
  Hold hold(g_hand_lock);
  note("close");
  if (!g_hand.wave_open) return 0;
  if (!g_hand.queue.empty()) return -1;
  g_hand.wave_open = false;
  g_hand.window = nullptr;
  return 0;
}

const PLAT_LOOP_DEVICE kHandLoop = {
    loop_create,         // -1 when configured to refuse or already open
    loop_get_caps,       // the emulated flag when configured; -1 when refused
    loop_release,        // closes, drops the buffer
    loop_create_buffer,  // 17640 silent bytes; -1 when refused
    loop_lock,           // the whole buffer; -1 when refused
    loop_unlock,         // nothing to publish: the test plays on its own thread
    loop_get_position,   // the cursor the test moved
    loop_play,           // from now on plat_AudioHandAdvance plays
    timer_start,         // remembers the tick for plat_AudioHandTick
    timer_stop,          // forgets it
};

const PLAT_WAVE_DEVICE kHandWave = {
    wave_open,       // at once; -1 when configured to refuse
    wave_reset,      // forgets the queue
    wave_prepare,    // -1 when refused
    wave_unprepare,  // -1 while queued
    wave_write,      // queues; -1 when refused
    wave_close,      // -1 while queued
};

}  // namespace

const PLAT_LOOP_DEVICE* plat_internal_HandLoopDevice() { return &kHandLoop; }
const PLAT_WAVE_DEVICE* plat_internal_HandWaveDevice() { return &kHandWave; }

// The bytes in kept stay, but with played at 0 plat_AudioHandPlayed cannot reach them. Likewise
// tick_user has no effect once tick is null.
void plat_internal_HandReset() {
  Hold hold(g_hand_lock);
  g_hand.flags = 0;
  g_hand.loop_open = g_hand.playing = g_hand.wave_open = false;
  g_hand.loop.clear();
  g_hand.cursor = 0;
  g_hand.window = nullptr;
  g_hand.queue.clear();
  g_hand.tick = nullptr;
  g_hand.timer_id = 0;
  g_hand.log.clear();
  g_hand.played = 0;
}

void plat_AudioHandConfigure(uint32_t flags) {
  Hold hold(g_hand_lock);
  // Replaces the whole set of flags. Each step tests them when it is called, so a device already
  // open stays open.
  g_hand.flags = flags;
}

uint32_t plat_AudioHandAdvance(uint32_t bytes) {
  bytes -= bytes % PLAT_AUDIO_FRAME_BYTES;
  std::vector<uint8_t> played(bytes);
  {
    Hold hold(g_hand_lock);
    if (!g_hand.playing || g_hand.loop.empty()) return 0;
    // Copies in pieces up to the buffer's end: from cursor 17000, 1000 bytes are 640 to the end
    // and 360 from the start, leaving the cursor at 360. A request longer than the buffer repeats
    // it.
    for (uint32_t done = 0; done < bytes;) {
      uint32_t n = PLAT_AUDIO_LOOP_BYTES - g_hand.cursor;
      if (n > bytes - done) n = bytes - done;
      std::memcpy(played.data() + done, g_hand.loop.data() + g_hand.cursor, n);
      done += n;
      g_hand.cursor = (g_hand.cursor + n) % PLAT_AUDIO_LOOP_BYTES;
    }
  }
  // The music devices render on this step, outside the device's lock (their done routines run).
  plat_internal_MusicRenderAdd(played.data(), bytes);
  Hold hold(g_hand_lock);
  keep(played.data(), bytes);
  return bytes;
}

bool plat_AudioHandFinishBlock() {
  PLAT_WAVE_BLOCK* block = nullptr;
  PLAT_HWND window = nullptr;
  std::vector<uint8_t> played;
  {
    Hold hold(g_hand_lock);
    if (g_hand.queue.empty()) return false;
    block = g_hand.queue.front();
    g_hand.queue.pop_front();
    // Copied under the lock, so the rendering below works on this copy and leaves the caller's
    // data unchanged.
    played.assign(block->data, block->data + block->length);
    window = g_hand.window;
  }
  plat_internal_MusicRenderAdd(played.data(), static_cast<uint32_t>(played.size()));
  {
    Hold hold(g_hand_lock);
    keep(played.data(), static_cast<uint32_t>(played.size()));
  }
  // Posted last, when the block has left the queue and its sound is counted, so whoever handles
  // the message can unprepare the block or write it again.
  plat_PostMessage(window, MM_WOM_DONE, 0, reinterpret_cast<intptr_t>(block));
  return true;
}

int32_t plat_AudioHandQueued() {
  Hold hold(g_hand_lock);
  return static_cast<int32_t>(g_hand.queue.size());
}

bool plat_AudioHandTick() {
  PLAT_AUDIO_TICK tick = nullptr;
  uintptr_t user = 0;
  uint32_t id = 0;
  {
    Hold hold(g_hand_lock);
    tick = g_hand.tick;
    user = g_hand.tick_user;
    id = g_hand.timer_id;
  }
  if (!tick) return false;
  // Called without the lock: a tick that uses the device's slots takes g_hand_lock itself, and the
  // mutex is not recursive.
  tick(id, user);
  return true;
}

const char* plat_AudioHandLog() {
  // The answer points into this one string, so the next call overwrites it; copy the text to
  // compare two logs.
  static std::string copy;
  Hold hold(g_hand_lock);
  copy = g_hand.log;
  return copy.c_str();
}

uint32_t plat_AudioHandPlayed(uint8_t* out, uint32_t capacity) {
  Hold hold(g_hand_lock);
  uint64_t available = g_hand.played < kKeptBytes ? g_hand.played : kKeptBytes;
  uint32_t n = static_cast<uint32_t>(available < capacity ? available : capacity);
  // With 1000 bytes played and a capacity of 400, n is 400 and copying starts at byte 600. n never
  // exceeds the ring, so the bytes wanted are still there.
  uint64_t first = g_hand.played - n;
  for (uint32_t i = 0; i < n; ++i) out[i] = g_hand.kept[(first + i) % kKeptBytes];
  return n;
}

uint64_t plat_AudioHandPlayedTotal() {
  Hold hold(g_hand_lock);
  return g_hand.played;
}

void plat_internal_HandAudioElapse(uint64_t from_ms, uint64_t to_ms) {
  // Whole frames at 22050 a second, the refill timer at every 100 ms boundary crossed.
  auto frames_at = [](uint64_t ms) { return ms * PLAT_AUDIO_RATE / 1000; };
  while (from_ms < to_ms) {
    // The next multiple of 100 strictly after from_ms, so a boundary already reached does not tick
    // twice. From 250 to 420 the steps end at 300, 400 and 420, with ticks at the first two.
    uint64_t boundary = (from_ms / 100 + 1) * 100;
    uint64_t step_to = boundary < to_ms ? boundary : to_ms;
    // Subtracting absolute frame counts keeps rounding from adding up: 0 to 10 ms gives 220 frames
    // and 10 to 20 ms gives 221, together the 441 of 20 ms. The sound moves on before the tick,
    // which therefore sees the cursor at the boundary.
    plat_AudioHandAdvance(static_cast<uint32_t>((frames_at(step_to) - frames_at(from_ms)) * PLAT_AUDIO_FRAME_BYTES));
    if (step_to == boundary) plat_AudioHandTick();
    from_ms = step_to;
  }
}
