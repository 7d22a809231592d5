// The sound device: the looping buffer refilled from a 100 ms timer, or three wave blocks
// refilled as each one finishes; the volumes, the pause switch and stop-all.
#include <cstring>

#include "platform/plat_audio.h"
#include "platform/plat_msgbox.h"
#include "shell/app_state.h"
#include "shell/clock.h"
#include "shell/mem.h"
#include "sound/snd.h"
#include "sound/snd_mix.h"

std::atomic<int32_t> snd_SoundOn{0};
std::atomic<int32_t> snd_UseDirectSound{0};
std::atomic<int32_t> snd_MasterVolume{255};
std::atomic<int32_t> snd_MusicVolume{255};
std::atomic<int32_t> snd_MixerPaused{0};

namespace {

constexpr uint32_t kWaveBlockBytes = 88200;
constexpr int32_t kWaveBlocks = 3;
constexpr uint32_t kTenthBytes = 8820;
const char* const kBlockLabels[kWaveBlocks] = {"Audio buffer 1", "Audio buffer 2", "Audio buffer 3"};

// The open device: set by snd_Init, cleared by snd_Shutdown.
struct DeviceState {
  const PLAT_LOOP_DEVICE* loop = nullptr;  // the looping buffer while it is open
  bool buffer = false;                     // its buffer exists
  uint32_t timer_id = 0;
  uint32_t mix_position = 0;               // the refill's byte offset (timer thread after opening)
  const PLAT_WAVE_DEVICE* wave = nullptr;  // the wave device while it is open
  PLAT_WAVE_BLOCK blocks[kWaveBlocks] = {};
  uint32_t chunk_bytes = 0;
  uint32_t chunk_frames = 0;
  int32_t next_block = 1;
};
DeviceState g_dev;

// The shell's routines, set once by start-up.
SND_SHELL_HOOKS g_hooks = {nullptr, nullptr};

void free_blocks() {
  for (PLAT_WAVE_BLOCK& b : g_dev.blocks) {
    if (b.data) mem_SysFree(b.data);
    b = PLAT_WAVE_BLOCK{};
  }
}

void close_wave() {
  const PLAT_WAVE_DEVICE* dev = g_dev.wave;
  dev->reset();
  for (PLAT_WAVE_BLOCK& b : g_dev.blocks) dev->unprepare(&b);
  for (int32_t attempt = 0; attempt < 10000; ++attempt) {
    if (g_hooks.pump_messages) g_hooks.pump_messages();
    if (dev->close() == 0) break;
  }
  free_blocks();
  g_dev.wave = nullptr;
}

// The first block cannot be prepared or played: the box, and the program ends.
void wave_fatal(const char* text) {
  plat_MessageBox(app_State.main_window, text, "Audio Error", MB_OK);
  g_dev.wave->close();
  free_blocks();
  g_dev.wave = nullptr;
  snd_SoundOn.store(0);
  if (g_hooks.fatal_exit) g_hooks.fatal_exit();
}

bool open_wave() {
  const PLAT_WAVE_DEVICE* dev = plat_AudioWaveDevice();
  if (dev->open(app_State.main_window) != 0) {
    dev->close();
    return false;
  }
  dev->reset();
  g_dev.wave = dev;
  g_dev.chunk_bytes = kWaveBlockBytes;
  g_dev.chunk_frames = kWaveBlockBytes / 4;
  for (int32_t i = 0; i < kWaveBlocks; ++i) {
    PLAT_WAVE_BLOCK& b = g_dev.blocks[i];
    b.data = static_cast<uint8_t*>(mem_SysAllocLabelled(kWaveBlockBytes, kBlockLabels[i]));
    if (!b.data) {
      // Without its blocks the device cannot play: it counts as not opened.
      dev->close();
      free_blocks();
      g_dev.wave = nullptr;
      return false;
    }
    std::memset(b.data, 0, kWaveBlockBytes);
    b.length = kWaveBlockBytes;
    b.user = static_cast<uintptr_t>(i + 1);
  }
  if (dev->prepare(&g_dev.blocks[0]) != 0) {
    wave_fatal("Could not prep audio");
    return false;
  }
  dev->prepare(&g_dev.blocks[1]);
  dev->prepare(&g_dev.blocks[2]);
  snd_SetWaveChunk(1);
  snd_MixerPaused.store(0);
  snd_MixerInit();
  g_dev.next_block = 1;
  if (dev->write(&g_dev.blocks[0]) != 0) {
    wave_fatal("Could not play audio");
    return false;
  }
  dev->write(&g_dev.blocks[1]);
  dev->write(&g_dev.blocks[2]);
  return true;
}

// The looping buffer on an opened device: false when its buffer cannot be made.
bool open_loop(const PLAT_LOOP_DEVICE* dev) {
  if (dev->create_buffer() != 0) return false;
  g_dev.loop = dev;
  g_dev.buffer = true;
  uint8_t* data = nullptr;
  uint32_t bytes = 0;
  if (dev->lock(&data, &bytes) == 0) {
    std::memset(data, 0, bytes);
    dev->unlock();
  }
  snd_MixerPaused.store(0);
  snd_MixerInit();
  g_dev.mix_position = 0;
  snd_RefillBuffer();
  snd_RefillBuffer();
  g_dev.timer_id = dev->start_timer(100, snd_TimerTick, APP_CLOCK_TIMER_USER);
  dev->play();
  return true;
}

}  // namespace

void snd_SetShellHooks(const SND_SHELL_HOOKS* hooks) { g_hooks = hooks ? *hooks : SND_SHELL_HOOKS{nullptr, nullptr}; }

void snd_Init(int32_t type) {
  if (g_dev.loop || g_dev.wave) snd_Shutdown();
  snd_SoundOn.store(0);
  snd_UseDirectSound.store(0);
  snd_MasterVolume.store(255);
  snd_MusicVolume.store(255);
  if (type != 2) {
    const PLAT_LOOP_DEVICE* dev = plat_AudioLoopDevice();
    if (dev->create() == 0) {
      uint32_t caps = 0;
      if (dev->get_caps(&caps) != 0) {
        dev->release();
        return;
      }
      if (!(caps & PLAT_AUDIO_CAPS_EMULATED)) {
        if (open_loop(dev)) {
          snd_SoundOn.store(1);
          snd_UseDirectSound.store(1);
          return;
        }
        // A looping buffer that cannot be made is no open device: the wave device is tried.
      }
      dev->release();
    }
  }
  if (open_wave()) snd_SoundOn.store(1);
}

void snd_Shutdown() {
  if (g_dev.loop) {
    if (g_dev.timer_id) g_dev.loop->stop_timer(g_dev.timer_id);
    g_dev.timer_id = 0;
    g_dev.loop->release();
    g_dev.loop = nullptr;
    g_dev.buffer = false;
  }
  if (g_dev.wave) close_wave();
}

void snd_RefillBuffer() {
  if (!snd_SoundOn.load() || !g_dev.buffer) return;
  const PLAT_LOOP_DEVICE* dev = g_dev.loop;
  uint8_t* data = nullptr;
  uint32_t bytes = 0;
  if (dev->lock(&data, &bytes) != 0) return;
  uint32_t play = 0;
  if (dev->get_position(&play) == 0 && play < PLAT_AUDIO_LOOP_BYTES) {
    uint32_t mixed = g_dev.mix_position;
    if (play > mixed) {
      snd_Mix(data + mixed, (play - mixed) / 4);
    } else if (play < mixed) {
      snd_Mix(data + mixed, (PLAT_AUDIO_LOOP_BYTES - mixed) / 4);
      snd_Mix(data, play / 4);
    }
    g_dev.mix_position = play;
  }
  dev->unlock();
}

void snd_TimerTick(uint32_t, uintptr_t user) {
  if (snd_SoundOn.load() && user == APP_CLOCK_TIMER_USER) snd_RefillBuffer();
}

void snd_SetMasterVolume(int32_t v) {
  if (!snd_SoundOn.load()) return;
  snd_MasterVolume.store(v > 255 ? 255 : (v < 0 ? 0 : v));
}

int32_t snd_SetMusicVolume(int32_t v) {
  if (!snd_SoundOn.load()) return 0;
  int32_t music = v > 255 ? 255 : (v < 0 ? 0 : v);
  snd_MusicVolume.store(music);
  stream_SetMusicGains(music);
  return 1;
}

void snd_PauseMixer(int32_t flag) {
  if (snd_SoundOn.load()) snd_MixerPaused.store(flag ? 1 : 0);
}

void snd_StopAll() {
  if (snd_SoundOn.load()) snd_MixerInit();
}

void snd_SetWaveChunk(int32_t n) {
  if (!g_dev.wave) return;
  if (n > 10) n = 10;
  // No refill is shorter than a tenth of a second: a block of nothing would finish at once.
  if (n < 1) n = 1;
  g_dev.chunk_bytes = static_cast<uint32_t>(n) * kTenthBytes;
  g_dev.chunk_frames = g_dev.chunk_bytes / 4;
}

void snd_OnWaveBufferDone() {
  if (!snd_SoundOn.load() || !g_dev.wave) return;
  PLAT_WAVE_BLOCK& block = g_dev.blocks[g_dev.next_block - 1];
  snd_Mix(block.data, g_dev.chunk_frames);
  block.length = g_dev.chunk_bytes;
  g_dev.wave->write(&block);
  g_dev.next_block = g_dev.next_block % kWaveBlocks + 1;
}

void snd_ClearWaveBuffers() {
  if (!g_dev.wave) return;
  for (PLAT_WAVE_BLOCK& b : g_dev.blocks) std::memset(b.data, 0, g_dev.chunk_bytes);
}

void snd_LockMixer() { mix_Lock(); }
void snd_UnlockMixer() { mix_Unlock(); }

void snd_SilenceMemory(const void* begin, uint32_t bytes, int32_t locked) {
  const uint8_t* first = static_cast<const uint8_t*>(begin);
  if (!locked) mix_Lock();
  mix_SilenceRangeLocked(first, first + bytes);
  stream_SilenceRangeLocked(first, first + bytes);
  if (!locked) mix_Unlock();
}
