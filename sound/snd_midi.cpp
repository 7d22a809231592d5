// The MIDI music player: priming (the output chosen, the stream opened, the chase and the first
// buffers queued), play, pause, resume, stop, the buffer-done refill on the output's thread and
// the watchdog. The refill and the window thread share the song under one lock and atomic words.
#include "sound/snd_midi.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/plat_midi.h"
#include "platform/plat_timer.h"
#include "shell/clock.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "sound/snd_midifile.h"

namespace {

constexpr uint32_t kHeaderBytes = 64;   // the stream header each buffer carries
constexpr uint32_t kFirstBytes = 4096;  // a buffer, doubled while the chase does not fit
constexpr uint32_t kMostBytes = 32768;
constexpr uint32_t kBuffers = 4;
constexpr uint32_t kLeastLeft = 16;        // a buffer with fewer bytes left is closed
constexpr uint64_t kWatchdogTicks = 2400;  // 20 s of the 120 Hz clock
constexpr uint32_t kStopWaitMs = 2000;
constexpr int32_t kControllers = 120;

struct Buffer {
  std::vector<uint8_t> bytes;
  PLAT_MIDI_HDR header{};
};

// The song and its buffers; the lock guards them against the refill on the output's thread.
struct Player {
  bool initialised = false;
  bool has_song = false;
  MIDI_SONG song;
  MIDI_EVENT pending{};  // read but not yet written into a buffer
  bool has_pending = false;
  bool read_out = false;   // the reader has no event left
  uint32_t last_time = 0;  // ticks of the last event written
  uint32_t start_tick = 0;
  Buffer buffers[kBuffers];
  uint32_t buffer_bytes = kFirstBytes;
  void (*end_routine)() = nullptr;
};
Player g_player;
std::mutex g_lock;
using Hold = std::lock_guard<std::mutex>;

std::atomic<int32_t> g_enabled{1};
std::atomic<int32_t> g_preferred{-1};
std::atomic<int32_t> g_state{MIDI_CLOSED};
std::atomic<int32_t> g_device{-1};
std::atomic<int32_t> g_queued{0};
std::atomic<int32_t> g_playing{0};
std::atomic<int32_t> g_pauses{0};
std::atomic<int32_t> g_loop{0};
std::atomic<int32_t> g_end_notice{0};
std::atomic<int32_t> g_replay{0};  // a looping song played out: the watchdog starts it again
std::atomic<uint64_t> g_last_done{0};
std::atomic<uint32_t> g_done_count{0};
std::atomic<uint32_t> g_primes{0};

uint64_t now() { return app_RealTimeClock.load() >> 32; }

// A state the refill must see before it queues a buffer again: set under the lock.
void enter(int32_t state) {
  Hold hold(g_lock);
  g_state.store(state);
}

void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Room of a buffer for events, its header taken off.
uint32_t room(const Buffer& b) { return static_cast<uint32_t>(b.bytes.size()) - kHeaderBytes; }

// Writes one stream event (delta, stream 0, event word, long data) at *at; false when it does not fit.
bool put_event(Buffer& b, uint32_t* at, uint32_t delta, uint32_t word, const uint8_t* data, uint32_t length) {
  uint32_t size = PLAT_MIDI_EVENT_BYTES + ((length + 3) & ~3u);
  if (room(b) - *at < size) return false;
  uint8_t* p = b.bytes.data() + *at;
  put32(p, delta);
  put32(p + 4, 0);
  put32(p + 8, word);
  if (length) {
    std::memset(p + PLAT_MIDI_EVENT_BYTES, 0, (length + 3) & ~3u);
    std::memcpy(p + PLAT_MIDI_EVENT_BYTES, data, length);
  }
  *at += size;
  return true;
}

// Writes a song event; false when it does not fit (it stays pending).
bool put_song_event(Buffer& b, uint32_t* at, const MIDI_EVENT& e) {
  uint32_t delta = e.time - g_player.last_time;
  bool put = true;
  if (e.kind == MIDI_EV_SHORT) {
    put = put_event(b, at, delta, PLAT_MEVT_SHORTMSG << 24 | e.message, nullptr, 0);
  } else if (e.kind == MIDI_EV_TEMPO) {
    put = put_event(b, at, delta, PLAT_MEVT_TEMPO << 24 | e.message, nullptr, 0);
  } else if (e.kind == MIDI_EV_SYSEX) {
    // An F0 block is sent with its F0; an F7 block as it is.
    uint32_t length = e.length + (e.sysex_status == 0xF0 ? 1 : 0);
    if (length > room(b) - PLAT_MIDI_EVENT_BYTES) return true;  // larger than any buffer: dropped
    std::vector<uint8_t> data;
    if (e.sysex_status == 0xF0) data.push_back(0xF0);
    data.insert(data.end(), g_player.song.file.begin() + e.offset, g_player.song.file.begin() + e.offset + e.length);
    put = put_event(b, at, delta, static_cast<uint32_t>(PLAT_MEVT_LONGMSG) << 24 | length, data.data(), length);
  } else {
    return true;  // nothing plays it; its time counts in the next delta
  }
  if (put) g_player.last_time = e.time;
  return put;
}

// Fills the buffer from *at with song events until fewer than 16 bytes are left (lock held).
void fill(Buffer& b, uint32_t at) {
  while (room(b) - at >= kLeastLeft) {
    if (!g_player.has_pending) {
      if (g_player.read_out || !midifile_Next(&g_player.song, &g_player.pending)) {
        g_player.read_out = true;
        break;
      }
      g_player.has_pending = true;
    }
    if (!put_song_event(b, &at, g_player.pending)) break;
    g_player.has_pending = false;
  }
  b.header.data = b.bytes.data();
  b.header.buffer_length = room(b);
  b.header.bytes_recorded = at;
}

// The chase to the start tick: the last tempo, each channel's program and controllers before it,
// and the first event at or after it held as pending (lock held). Answers the buffer bytes it takes.
uint32_t chase(std::vector<uint8_t>* out) {
  midifile_Rewind(&g_player.song);
  g_player.has_pending = g_player.read_out = false;
  uint32_t tempo = 500000;
  int32_t programs[16];
  int16_t controllers[16][kControllers];
  std::memset(programs, 0xFF, sizeof programs);
  std::memset(controllers, 0xFF, sizeof controllers);
  MIDI_EVENT e;
  while (midifile_Next(&g_player.song, &e)) {
    if (e.time >= g_player.start_tick) {
      g_player.pending = e;
      g_player.has_pending = true;
      break;
    }
    if (e.kind == MIDI_EV_TEMPO) tempo = e.message;
    if (e.kind != MIDI_EV_SHORT) continue;
    uint32_t status = e.message & 0xF0, ch = e.message & 0x0F, d1 = e.message >> 8 & 0x7F;
    if (status == 0xC0) programs[ch] = static_cast<int32_t>(d1);
    if (status == 0xB0 && d1 < kControllers) controllers[ch][d1] = static_cast<int16_t>(e.message >> 16 & 0x7F);
  }
  if (!g_player.has_pending) g_player.read_out = true;
  g_player.last_time = g_player.start_tick;
  out->clear();
  auto add = [out](uint32_t word) {
    uint8_t p[PLAT_MIDI_EVENT_BYTES] = {};
    put32(p + 8, word);
    out->insert(out->end(), p, p + sizeof p);
  };
  add(PLAT_MEVT_TEMPO << 24 | tempo);
  for (uint32_t ch = 0; ch < 16; ++ch)
    if (programs[ch] >= 0) add(0xC0 | ch | static_cast<uint32_t>(programs[ch]) << 8);
  for (uint32_t ch = 0; ch < 16; ++ch)
    for (uint32_t c = 0; c < kControllers; ++c)
      if (controllers[ch][c] >= 0) add(0xB0 | ch | c << 8 | static_cast<uint32_t>(controllers[ch][c]) << 16);
  return static_cast<uint32_t>(out->size());
}

// The output by the preferred number, else the last synthesiser, mapper or port; -1 for none.
int32_t choose_device() {
  int32_t count = plat_MidiOutCount();
  int32_t preferred = g_preferred.load();
  if (preferred >= 0 && preferred < count) return preferred;
  for (uint32_t tech : {PLAT_MOD_SYNTH, PLAT_MOD_MAPPER, PLAT_MOD_MIDIPORT}) {
    for (int32_t d = count - 1; d >= 0; --d) {
      PLAT_MIDI_CAPS caps;
      if (plat_MidiOutCaps(d, &caps) == 0 && caps.technology == tech) return d;
    }
  }
  return -1;
}

// Waits until the output holds no buffer (at most 2 s), then resets it.
void wait_empty() {
  uint32_t first = plat_TimeGetTime();
  while (g_queued.load() > 0) {
    if (plat_TimeGetTime() - first >= kStopWaitMs) {
      plat_MidiOutReset();
      g_queued.store(0);
      return;
    }
    plat_Sleep(1);
  }
}

// Closes an open stream (no lock held: its buffers come back through the done routine).
void close_stream() {
  if (!plat_MidiStreamIsOpen()) return;
  enter(MIDI_RESETTING);
  plat_MidiOutReset();
  wait_empty();
  for (Buffer& b : g_player.buffers) plat_MidiOutUnprepareHeader(&b.header);
  plat_MidiStreamClose();
  g_device.store(-1);
}

// The end of a buffer, on the output's thread (or the caller's for a stop or reset).
void on_buffer_done(PLAT_MIDI_HDR* header, uintptr_t) {
  g_done_count.fetch_add(1);
  g_last_done.store(now());
  void (*ended)() = nullptr;
  {
    Hold hold(g_lock);
    int32_t state = g_state.load();
    bool stopping = state == MIDI_STOPPING || state == MIDI_RESETTING || state == MIDI_OPENING;
    if (!stopping && !g_player.read_out) {
      Buffer* b = nullptr;
      for (Buffer& candidate : g_player.buffers)
        if (&candidate.header == header) b = &candidate;
      if (b) {
        fill(*b, 0);
        if (b->header.bytes_recorded > 0 && plat_MidiStreamOut(header) == 0) return;
      }
    }
    plat_MidiOutUnprepareHeader(header);
    if (g_queued.fetch_sub(1) - 1 > 0 || stopping) return;
    // The song has played out.
    g_state.store(MIDI_CLOSED);
    g_playing.store(0);
    g_end_notice.store(1);
    if (g_loop.load()) g_replay.store(1);
    ended = g_player.end_routine;
  }
  if (ended) ended();
}

// Queues a filled buffer (lock held).
bool queue(Buffer& b) {
  if (plat_MidiOutPrepareHeader(&b.header) != 0) return false;
  g_queued.fetch_add(1);
  if (plat_MidiStreamOut(&b.header) == 0) return true;
  g_queued.fetch_sub(1);
  return false;
}

int32_t prime_failed() {
  close_stream();
  g_state.store(MIDI_CLOSED);
  return -1;
}

int32_t prime() {
  int32_t device = choose_device();
  if (device < 0) return -1;
  enter(MIDI_OPENING);
  close_stream();
  enter(MIDI_OPENING);
  if (plat_MidiStreamOpen(device, on_buffer_done, 0) != 0) {
    g_state.store(MIDI_CLOSED);
    return -1;
  }
  g_device.store(device);
  g_primes.fetch_add(1);
  bool good = plat_MidiStreamTimeDivision(g_player.song.division) == 0;
  if (good) {
    Hold hold(g_lock);
    std::vector<uint8_t> first;
    uint32_t chased = chase(&first);
    uint32_t bytes = kFirstBytes;
    while (bytes - kHeaderBytes < chased && bytes < kMostBytes) bytes *= 2;
    g_player.buffer_bytes = bytes;
    if (chased > bytes - kHeaderBytes) chased = (bytes - kHeaderBytes) / PLAT_MIDI_EVENT_BYTES * PLAT_MIDI_EVENT_BYTES;
    for (Buffer& b : g_player.buffers) {
      b.bytes.assign(bytes, 0);
      b.header = PLAT_MIDI_HDR{};
    }
    Buffer& lead = g_player.buffers[0];
    std::memcpy(lead.bytes.data(), first.data(), chased);
    fill(lead, chased);
    good = queue(lead);
    for (uint32_t i = 1; good && i < kBuffers && !g_player.read_out; ++i) {
      fill(g_player.buffers[i], 0);
      if (g_player.buffers[i].header.bytes_recorded == 0) break;
      good = queue(g_player.buffers[i]);
    }
  }
  if (!good) return prime_failed();
  g_state.store(MIDI_PRIMED);
  return 0;
}

}  // namespace

void snd_MidiInit() {
  if (g_player.initialised) return;
  g_player.initialised = true;
  g_state.store(MIDI_CLOSED);
  g_done_count.store(0);
  g_primes.store(0);
}

void snd_MidiShutdown() {
  if (!g_player.initialised) return;
  snd_MidiStop();
  close_stream();
  Hold hold(g_lock);
  g_player = Player{};
  g_state.store(MIDI_CLOSED);
  g_playing.store(0);
  g_pauses.store(0);
  g_end_notice.store(0);
  g_replay.store(0);
}

int32_t snd_MidiLoadImage(const uint8_t* bytes, uint32_t size) {
  MIDI_SONG song;
  if (!midifile_Parse(bytes, size, &song)) return -1;
  snd_MidiStop();
  close_stream();
  g_state.store(MIDI_CLOSED);
  Hold hold(g_lock);
  g_player.song = std::move(song);
  g_player.has_song = true;
  return 0;
}

int32_t snd_MidiLoad(const char* name) {
  if (!name) return -1;
  void* block = file_LoadFileEx(name);
  if (!block) return -1;
  int32_t size = file_State.last_loaded_size;
  int32_t result = snd_MidiLoadImage(static_cast<const uint8_t*>(block), size > 0 ? static_cast<uint32_t>(size) : 0);
  mem_Free(block);
  return result;
}

void snd_MidiEnable(int32_t on) { g_enabled.store(on ? 1 : 0); }
void snd_MidiSetDevice(int32_t device) { g_preferred.store(device); }
void snd_MidiSetLoop(int32_t loop) { g_loop.store(loop ? 1 : 0); }

void snd_MidiSetStart(uint32_t tick) {
  Hold hold(g_lock);
  g_player.start_tick = tick;
}

void snd_MidiSetEndRoutine(void (*routine)()) {
  Hold hold(g_lock);
  g_player.end_routine = routine;
}

int32_t snd_MidiPlay() {
  if (!g_enabled.load()) return 0;
  if (!g_player.initialised || !g_player.has_song) return -1;
  if (g_state.load() == MIDI_PAUSED) snd_MidiResumeAll();
  if (g_state.load() == MIDI_PLAYING) snd_MidiStop();
  if (g_state.load() != MIDI_PRIMED) {
    int32_t result = prime();
    if (result != 0) return result;
  }
  g_state.store(MIDI_PLAYING);
  g_pauses.store(0);
  g_playing.store(1);
  g_last_done.store(now());
  if (plat_MidiStreamRestart() != 0) return -1;
  return 0;
}

int32_t snd_MidiStop() {
  int32_t state = g_state.load();
  if (state != MIDI_PLAYING && state != MIDI_PAUSED) return 0;
  enter(MIDI_STOPPING);
  if (plat_MidiStreamStop() != 0) return -1;
  wait_empty();
  for (Buffer& b : g_player.buffers) plat_MidiOutUnprepareHeader(&b.header);
  plat_MidiStreamClose();
  g_device.store(-1);
  g_state.store(MIDI_CLOSED);
  g_playing.store(0);
  g_pauses.store(0);
  g_end_notice.store(0);
  return 0;
}

void snd_MidiPause() {
  if (!g_playing.load()) return;
  if (g_pauses.fetch_add(1) == 0) {
    plat_MidiStreamPause();
    g_state.store(MIDI_PAUSED);
  }
}

void snd_MidiResume() {
  if (!g_playing.load() || g_pauses.load() <= 0) return;
  if (g_pauses.fetch_sub(1) - 1 > 0) return;
  g_state.store(MIDI_PLAYING);
  g_last_done.store(now());
  plat_MidiStreamRestart();
}

void snd_MidiResumeAll() {
  while (g_playing.load() && g_pauses.load() > 0) snd_MidiResume();
}

int32_t snd_MidiWatchdog() {
  if (g_replay.exchange(0)) snd_MidiPlay();
  if (g_playing.load() && g_loop.load() && g_pauses.load() == 0 && g_state.load() == MIDI_PLAYING &&
      now() - g_last_done.load() > kWatchdogTicks) {
    snd_MidiStop();
    snd_MidiPlay();
  }
  return g_end_notice.exchange(0);
}

SND_MIDI_STATUS snd_MidiStatus() {
  SND_MIDI_STATUS s;
  s.state = g_state.load();
  s.playing = g_playing.load();
  s.pause_count = g_pauses.load();
  s.device = g_device.load();
  s.queued = g_queued.load();
  s.buffer_bytes = g_player.buffer_bytes;
  s.buffers_done = g_done_count.load();
  s.primes = g_primes.load();
  return s;
}
