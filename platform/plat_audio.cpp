// The sound output over one SDL audio device: the looping buffer and the wave blocks; the
// device callback only copies and moves the cursor on, and runs no game code.
#include "platform/plat_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/plat_timer.h"
#include "platform/plat_win.h"

namespace {

enum Mode : int32_t { MODE_NONE = 0, MODE_LOOP = 1, MODE_WAVE = 2 };
constexpr uint32_t kWaveQueue = 16;
constexpr uint32_t kWaveOpenMs = 3000;

// The SDL device and what it plays: set up by create or open, dropped by release or close.
struct SdlAudio {
  bool subsystem = false;
  SDL_AudioDeviceID device = 0;
  int32_t mode = MODE_NONE;  // written before the device starts, read by the callback
  // The looping buffer; the callback reads it after taking the count of unlocks.
  std::vector<uint8_t> loop;
  std::atomic<uint32_t> cursor{0};
  std::atomic<uint32_t> unlocks{0};
  std::atomic<bool> playing{false};
  // The wave blocks: the writer moves tail, the callback head (reset holds the device lock).
  PLAT_HWND window = nullptr;
  PLAT_WAVE_BLOCK* queue[kWaveQueue] = {};
  std::atomic<uint32_t> head{0};
  std::atomic<uint32_t> tail{0};
  uint32_t offset = 0;  // callback: bytes of the head block already played
  // The refill timer's resolution, kept for its end.
  uint32_t timer_resolution = 0;
};
SdlAudio g_sdl;

bool g_hand_driven = false;

bool trace() {
  static const bool on = std::getenv("ZPH_AUDIO_LOG") != nullptr;
  return on;
}

void play_loop(uint8_t* stream, uint32_t len) {
  if (!g_sdl.playing.load(std::memory_order_acquire)) {
    std::memset(stream, 0, len);
    return;
  }
  (void)g_sdl.unlocks.load(std::memory_order_acquire);
  uint32_t pos = g_sdl.cursor.load(std::memory_order_relaxed);
  uint32_t done = 0;
  while (done < len) {
    uint32_t n = PLAT_AUDIO_LOOP_BYTES - pos;
    if (n > len - done) n = len - done;
    std::memcpy(stream + done, g_sdl.loop.data() + pos, n);
    done += n;
    pos = (pos + n) % PLAT_AUDIO_LOOP_BYTES;
  }
  g_sdl.cursor.store(pos, std::memory_order_release);
}

void play_wave(uint8_t* stream, uint32_t len) {
  uint32_t done = 0;
  while (done < len) {
    uint32_t h = g_sdl.head.load(std::memory_order_relaxed);
    if (h == g_sdl.tail.load(std::memory_order_acquire)) break;
    PLAT_WAVE_BLOCK* block = g_sdl.queue[h % kWaveQueue];
    uint32_t n = block->length - g_sdl.offset;
    if (n > len - done) n = len - done;
    std::memcpy(stream + done, block->data + g_sdl.offset, n);
    done += n;
    g_sdl.offset += n;
    if (g_sdl.offset >= block->length) {
      g_sdl.offset = 0;
      g_sdl.head.store(h + 1, std::memory_order_release);
      plat_PostMessage(g_sdl.window, MM_WOM_DONE, 0, reinterpret_cast<intptr_t>(block));
    }
  }
  if (done < len) std::memset(stream + done, 0, len - done);
}

void SDLCALL device_callback(void*, Uint8* stream, int len) {
  if (len <= 0) return;
  uint32_t bytes = static_cast<uint32_t>(len);
  if (g_sdl.mode == MODE_LOOP)
    play_loop(stream, bytes);
  else if (g_sdl.mode == MODE_WAVE)
    play_wave(stream, bytes);
  else
    std::memset(stream, 0, bytes);
  if (g_sdl.mode != MODE_NONE) plat_internal_MusicRingAdd(stream, bytes);
}

// Standard error shut for its lifetime: the sound libraries under SDL print their own complaints about a
// missing device there, a screenful for each try; the layer says in one line what failed.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    kept_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (kept_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (kept_ < 0) return;
    dup2(kept_, STDERR_FILENO);
    close(kept_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int kept_ = -1;
};

const char* driver_name() {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "none";
}

void say_open_failed(const char* device) {
  std::fprintf(stderr, "audio: the %s cannot open on the %s driver: %s\n", device, driver_name(), SDL_GetError());
}

bool start_subsystem() {
  if (g_sdl.subsystem) return true;
  int failed;
  {
    QuietStandardError quiet;
    failed = SDL_InitSubSystem(SDL_INIT_AUDIO);
  }
  if (failed != 0) {
    std::fprintf(stderr, "audio system unavailable: %s\n", SDL_GetError());
    return false;
  }
  g_sdl.subsystem = true;
  return true;
}

// Opens the device paused in the given mode.
bool open_device(int32_t mode) {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(PLAT_AUDIO_RATE);
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 512;
  want.callback = device_callback;
  g_sdl.mode = mode;
  {
    QuietStandardError quiet;
    g_sdl.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  }
  if (g_sdl.device == 0) {
    g_sdl.mode = MODE_NONE;
    return false;
  }
  plat_internal_MusicThreadStart();
  if (trace())
    std::fprintf(stderr, "audio: %s on %s\n", mode == MODE_LOOP ? "looping buffer" : "wave device",
                 SDL_GetCurrentAudioDriver());
  return true;
}

void close_device() {
  if (g_sdl.device) SDL_CloseAudioDevice(g_sdl.device);
  plat_internal_MusicThreadStop();
  g_sdl.device = 0;
  g_sdl.mode = MODE_NONE;
  g_sdl.playing.store(false);
  g_sdl.loop.clear();
  g_sdl.head.store(0);
  g_sdl.tail.store(0);
  g_sdl.offset = 0;
  g_sdl.window = nullptr;
}

// The looping buffer over SDL.
int32_t loop_create() {
  if (g_sdl.mode != MODE_NONE || !start_subsystem()) return -1;
  if (!open_device(MODE_LOOP)) {
    say_open_failed("looping buffer");
    return -1;
  }
  return 0;
}

int32_t loop_get_caps(uint32_t* flags) {
  if (g_sdl.mode != MODE_LOOP) return -1;
  if (flags) *flags = 0;  // every SDL driver mixes in the program's own output
  return 0;
}

void loop_release() {
  if (g_sdl.mode == MODE_LOOP) close_device();
}

int32_t loop_create_buffer() {
  if (g_sdl.mode != MODE_LOOP) return -1;
  SDL_LockAudioDevice(g_sdl.device);
  g_sdl.loop.assign(PLAT_AUDIO_LOOP_BYTES, 0);
  g_sdl.cursor.store(0);
  SDL_UnlockAudioDevice(g_sdl.device);
  return 0;
}

int32_t loop_lock(uint8_t** data, uint32_t* bytes) {
  if (g_sdl.mode != MODE_LOOP || g_sdl.loop.empty()) return -1;
  if (data) *data = g_sdl.loop.data();
  if (bytes) *bytes = PLAT_AUDIO_LOOP_BYTES;
  return 0;
}

void loop_unlock() { g_sdl.unlocks.fetch_add(1, std::memory_order_release); }

int32_t loop_get_position(uint32_t* play_cursor) {
  if (g_sdl.mode != MODE_LOOP || g_sdl.loop.empty()) return -1;
  if (play_cursor) *play_cursor = g_sdl.cursor.load(std::memory_order_acquire);
  return 0;
}

int32_t loop_play() {
  if (g_sdl.mode != MODE_LOOP || g_sdl.loop.empty()) return -1;
  g_sdl.playing.store(true, std::memory_order_release);
  SDL_PauseAudioDevice(g_sdl.device, 0);
  return 0;
}

uint32_t timer_start(uint32_t period_ms, PLAT_AUDIO_TICK tick, uintptr_t user) {
  uint32_t min_period = 0, max_period = 0;
  plat_TimeGetDevCaps(&min_period, &max_period);
  uint32_t resolution = min_period < 1 ? 1 : min_period;
  if (resolution > max_period) resolution = max_period;
  g_sdl.timer_resolution = resolution;
  plat_TimeBeginPeriod(resolution);
  return plat_TimeSetEvent(period_ms, tick, user);
}

void timer_stop(uint32_t timer_id) {
  plat_TimeEndPeriod(g_sdl.timer_resolution);
  plat_TimeKillEvent(timer_id);
}

// The wave blocks over SDL.
int32_t wave_open(PLAT_HWND window) {
  if (g_sdl.mode != MODE_NONE || !start_subsystem()) return -1;
  g_sdl.window = window;
  uint32_t first = plat_TimeGetTime();
  while (!open_device(MODE_WAVE)) {
    if (plat_TimeGetTime() - first >= kWaveOpenMs) {
      say_open_failed("wave device");
      g_sdl.window = nullptr;
      return -1;
    }
    plat_Sleep(50);
  }
  SDL_PauseAudioDevice(g_sdl.device, 0);
  return 0;
}

int32_t wave_reset() {
  if (g_sdl.mode != MODE_WAVE) return -1;
  SDL_LockAudioDevice(g_sdl.device);
  g_sdl.head.store(g_sdl.tail.load());
  g_sdl.offset = 0;
  SDL_UnlockAudioDevice(g_sdl.device);
  return 0;
}

bool queued(const PLAT_WAVE_BLOCK* block) {
  for (uint32_t i = g_sdl.head.load(); i != g_sdl.tail.load(); ++i)
    if (g_sdl.queue[i % kWaveQueue] == block) return true;
  return false;
}

int32_t wave_prepare(PLAT_WAVE_BLOCK* block) {
  if (g_sdl.mode != MODE_WAVE || !block || !block->data) return -1;
  block->prepared = 1;
  return 0;
}

int32_t wave_unprepare(PLAT_WAVE_BLOCK* block) {
  if (!block) return -1;
  if (g_sdl.mode == MODE_WAVE && queued(block)) return -1;
  block->prepared = 0;
  return 0;
}

int32_t wave_write(PLAT_WAVE_BLOCK* block) {
  if (g_sdl.mode != MODE_WAVE || !block || !block->prepared) return -1;
  uint32_t t = g_sdl.tail.load(std::memory_order_relaxed);
  if (t - g_sdl.head.load(std::memory_order_acquire) >= kWaveQueue) return -1;
  block->length -= block->length % PLAT_AUDIO_FRAME_BYTES;
  g_sdl.queue[t % kWaveQueue] = block;
  g_sdl.tail.store(t + 1, std::memory_order_release);
  return 0;
}

int32_t wave_close() {
  if (g_sdl.mode != MODE_WAVE) return 0;
  if (g_sdl.head.load() != g_sdl.tail.load()) return -1;
  close_device();
  return 0;
}

const PLAT_LOOP_DEVICE kSdlLoop = {
    loop_create,         // opens the SDL device paused; -1 without one
    loop_get_caps,       // no flags: SDL has no emulated driver
    loop_release,        // closes the device
    loop_create_buffer,  // the silent 17640 bytes, cursor 0
    loop_lock,           // the whole buffer
    loop_unlock,         // publishes the writes to the callback
    loop_get_position,   // where the callback copies next
    loop_play,           // unpauses the device
    timer_start,         // the layer's periodic timer; 0 on failure
    timer_stop,          // ends it and waits for its tick
};

const PLAT_WAVE_DEVICE kSdlWave = {
    wave_open,       // retried for 3000 ms; -1 when it does not open
    wave_reset,      // drops the queue, no messages
    wave_prepare,    // marks the block prepared
    wave_unprepare,  // -1 while queued
    wave_write,      // queues behind the others; -1 when full
    wave_close,      // -1 while blocks are queued
};

}  // namespace

const PLAT_LOOP_DEVICE* plat_AudioLoopDevice() { return g_hand_driven ? plat_internal_HandLoopDevice() : &kSdlLoop; }

const PLAT_WAVE_DEVICE* plat_AudioWaveDevice() { return g_hand_driven ? plat_internal_HandWaveDevice() : &kSdlWave; }

void plat_AudioSelectHandDriven(bool hand_driven) {
  close_device();
  plat_internal_HandReset();
  g_hand_driven = hand_driven;
}

const char* plat_AudioDriverName() { return g_sdl.device ? SDL_GetCurrentAudioDriver() : nullptr; }
