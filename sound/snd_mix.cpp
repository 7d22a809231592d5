// The software mixer: sixteen sample channels and the stream voice summed into 16-bit stereo,
// with the requests through which the game thread starts, changes and stops sounds.
#include "sound/snd_mix.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "shell/bytes.h"
#include "sound/snd.h"

namespace {

constexpr uint32_t kSilentBytes = 1024;

// The silent area every idle record plays.
constexpr std::array<uint8_t, kSilentBytes> kSilentArea = [] {
  std::array<uint8_t, kSilentBytes> area{};
  for (uint8_t& b : area) b = 128;
  return area;
}();
const uint8_t* const kSilentEnd = kSilentArea.data() + kSilentBytes;

std::array<MIX_PAN, 256> build_pan_table() {
  std::array<MIX_PAN, 256> t{};
  const double pi = 3.14159265358979323846;
  for (int k = 0; k <= 64; ++k) {
    t[k].right = static_cast<int32_t>(std::floor(63.5 * (1.0 - std::tan(k * pi / 256.0)) + 0.5));
    t[k].left = 127 - t[k].right;
  }
  for (int k = 65; k <= 127; ++k) t[k] = {-t[128 - k].right, t[128 - k].left};
  t[128] = {-63, 64};
  for (int k = 129; k <= 255; ++k) t[k] = {t[256 - k].left, t[256 - k].right};
  return t;
}
const std::array<MIX_PAN, 256> kPanTable = build_pan_table();

// What the mixer plays: written by the mixer, or by the game thread holding the lock;
// silenced by the init.
struct MixerRecords {
  _MIX_CHANNEL playing[MIX_CHANNELS];
  _MIX_CHANNEL continuation[MIX_CHANNELS];
  // The playing records' gains as they are applied (rounded), taken when a record comes in.
  int32_t left_apply[MIX_CHANNELS];
  int32_t right_apply[MIX_CHANNELS];
};
MixerRecords g_own;

// Kept across inits: the last output frame (mixer only).
struct MixerKept {
  int32_t last_left = 0;
  int32_t last_right = 0;
};
MixerKept g_kept;

// A change of a playing sound's gains and step, for its playing record or its loop.
struct ChangeRequest {
  uint32_t handle;
  int32_t pan;
  int32_t volume;
  uint32_t pitch;
  int32_t master;  // the master volume when the change was asked for
};

// Requests: the game thread writes a record while it is not pending and then publishes it;
// the mixer copies pending ones at the start of its next call. Pending marks are cleared by the init.
struct MixerRequests {
  _MIX_CHANNEL start[MIX_CHANNELS];  // fields kept after the take-over (snd_FindVoice reads them)
  std::atomic<uint8_t> start_pending[MIX_CHANNELS];
  _MIX_CHANNEL loop[MIX_CHANNELS];
  std::atomic<uint8_t> loop_pending[MIX_CHANNELS];
  ChangeRequest change_playing[MIX_CHANNELS];
  std::atomic<uint8_t> change_playing_pending[MIX_CHANNELS];
  ChangeRequest change_loop[MIX_CHANNELS];
  std::atomic<uint8_t> change_loop_pending[MIX_CHANNELS];
  // The handle to silence on the channel's playing record or loop at the next call, or 0.
  std::atomic<uint32_t> stop_playing[MIX_CHANNELS];
  std::atomic<uint32_t> stop_loop[MIX_CHANNELS];
};
MixerRequests g_req;

// What the game thread reads of the playing records and loops: written by the mixer whenever
// a record comes in.
struct ChannelView {
  std::atomic<uint32_t> handle{0};
  std::atomic<uint32_t> loop_handle{0};
  std::atomic<int32_t> volume{0};
  std::atomic<uint8_t> active{0};
  std::atomic<const uint8_t*> data_end{nullptr};
};
ChannelView g_view[MIX_CHANNELS];

// The game thread's own words: reservations (cleared by the init) and the handle counter
// (1 at program start, never reset).
struct GameSide {
  uint8_t reserved[MIX_CHANNELS] = {};
  uint32_t next_handle = 1;
};
GameSide g_game;

void nothing_ended(uint32_t, const void*) {}
std::atomic<SND_END_ROUTINE> g_end_routine{nothing_ended};

// Held by the mixer for one call, and by the game thread around re-initialisations.
std::mutex g_lock;

void take_gains(int32_t ch) {
  g_own.left_apply[ch] = mix_Apply(g_own.playing[ch].left_gain, 1);
  g_own.right_apply[ch] = mix_Apply(g_own.playing[ch].right_gain, 1);
}

void publish(int32_t ch) {
  const _MIX_CHANNEL& p = g_own.playing[ch];
  ChannelView& v = g_view[ch];
  v.handle.store(p.handle, std::memory_order_relaxed);
  v.loop_handle.store(g_own.continuation[ch].handle, std::memory_order_relaxed);
  v.volume.store(p.volume, std::memory_order_relaxed);
  v.active.store(p.active, std::memory_order_relaxed);
  v.data_end.store(p.data_end, std::memory_order_relaxed);
}

// The first twelve fields of source into destination.
void copy_fields(_MIX_CHANNEL* destination, const _MIX_CHANNEL& source) {
  uint8_t active = destination->active, reserved = destination->reserved, changed = destination->changed;
  *destination = source;
  destination->active = active;
  destination->reserved = reserved;
  destination->changed = changed;
}

void apply_change(_MIX_CHANNEL* record, const ChangeRequest& c) {
  mix_ComputeGains(record, c.pan == -1 ? record->pan : c.pan, c.volume == -1 ? record->volume : c.volume, c.master);
  if (c.pitch != SND_KEEP_PITCH) record->step = mix_Step(c.pitch, record->rate_step);
}

// A silenced playing record, as a silent start taken over leaves it.
void silence_playing(int32_t ch) {
  copy_fields(&g_own.playing[ch], mix_SilentRecord());
  g_own.playing[ch].active = 1;
  g_own.playing[ch].changed = 0;
}

// Stops, changes, starts and loops that the game thread asked for since the last call.
void take_over() {
  for (int32_t ch = 0; ch < MIX_CHANNELS; ++ch) {
    uint32_t stop = g_req.stop_playing[ch].exchange(0, std::memory_order_acq_rel);
    if (stop && g_own.playing[ch].handle == stop) silence_playing(ch);
    stop = g_req.stop_loop[ch].exchange(0, std::memory_order_acq_rel);
    if (stop && g_own.continuation[ch].handle == stop) {
      g_own.continuation[ch] = mix_SilentRecord();
      silence_playing(ch);
    }
    if (g_req.change_playing_pending[ch].load(std::memory_order_acquire)) {
      if (g_own.playing[ch].handle == g_req.change_playing[ch].handle)
        apply_change(&g_own.playing[ch], g_req.change_playing[ch]);
      g_req.change_playing_pending[ch].store(0, std::memory_order_release);
    }
    if (g_req.change_loop_pending[ch].load(std::memory_order_acquire)) {
      if (g_own.continuation[ch].handle == g_req.change_loop[ch].handle)
        apply_change(&g_own.continuation[ch], g_req.change_loop[ch]);
      g_req.change_loop_pending[ch].store(0, std::memory_order_release);
    }
    if (g_req.start_pending[ch].load(std::memory_order_acquire)) {
      copy_fields(&g_own.playing[ch], g_req.start[ch]);
      g_own.playing[ch].active = 1;
      g_own.playing[ch].changed = 0;
      g_req.start_pending[ch].store(0, std::memory_order_release);
    }
    if (g_req.loop_pending[ch].load(std::memory_order_acquire)) {
      copy_fields(&g_own.continuation[ch], g_req.loop[ch]);
      // A channel playing silence starts the loop in the next frame.
      _MIX_CHANNEL& p = g_own.playing[ch];
      if (p.data_end == kSilentEnd) p.position = p.length << 10;
      g_req.loop_pending[ch].store(0, std::memory_order_release);
    }
    take_gains(ch);
    publish(ch);
  }
}

// The channel's data ran out: report it, then the loop (or silence) comes in.
void end_channel(int32_t ch) {
  _MIX_CHANNEL& p = g_own.playing[ch];
  if (p.user_value) {
    SND_END_ROUTINE routine = g_end_routine.load(std::memory_order_acquire);
    if (routine) routine(p.user_value, p.data_end - p.length - sizeof(SND_SAMP));
  }
  copy_fields(&p, g_own.continuation[ch]);
  p.active = 0;
  take_gains(ch);
  publish(ch);
}

void store16(uint8_t* out, int32_t value) { bytes_PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(value))); }

int32_t limit(int32_t sum) { return sum > 32767 ? 32767 : (sum < -32767 ? -32767 : sum); }

void mix_frames(uint8_t* output, uint32_t frames) {
  for (uint32_t f = 0; f < frames; ++f) {
    int32_t left = g_kept.last_left >> 2;
    int32_t right = g_kept.last_right >> 2;
    stream_Frame(&left, &right);
    for (int32_t ch = 0; ch < MIX_CHANNELS; ++ch) {
      _MIX_CHANNEL& p = g_own.playing[ch];
      uint64_t next = static_cast<uint64_t>(p.position) + static_cast<uint32_t>(p.step);
      if (next >= static_cast<uint64_t>(p.length) << 10)
        end_channel(ch);
      else
        p.position = static_cast<uint32_t>(next);
      int32_t x = static_cast<int32_t>(p.data_end[static_cast<int64_t>(p.position >> 10) - p.length]) - 128;
      left += x * g_own.left_apply[ch];
      right += x * g_own.right_apply[ch];
    }
    echo_Frame(&left, &right);
    left = limit(left);
    right = limit(right);
    store16(output + f * 4, left);
    store16(output + f * 4 + 2, right);
    g_kept.last_left = left;
    g_kept.last_right = right;
  }
}

bool playable(const SND_SAMP* sample) {
  return sample && sample->stamp == SND_SAMP_STAMP && sample->length <= SND_SAMP_MAX_LENGTH;
}

bool valid_channel(int32_t channel) { return channel >= 0 && channel < MIX_CHANNELS; }

uint32_t new_handle() {
  uint32_t h = g_game.next_handle++;
  if (g_game.next_handle == 0) g_game.next_handle = 1;
  return h;
}

// A request record for the sample; the handle is the counter's next.
void fill_request(_MIX_CHANNEL* r, const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch,
                  uint32_t user_value) {
  *r = _MIX_CHANNEL{};
  r->data_end = snd_SampleData(sample) + sample->length;
  r->length = sample->length;
  r->position = MIX_ONE;
  r->rate_step = sample->rate_step;
  r->step = mix_Step(pitch, sample->rate_step);
  r->pan = pan;
  r->volume = volume;
  r->volume_shift = sample->volume_shift;
  mix_ComputeGains(r, pan, volume, snd_MasterVolume.load());
  r->user_value = user_value;
  r->handle = new_handle();
}

// Publishes a change; one still pending is replaced with the mixer kept out.
void post_change(ChangeRequest* slot, std::atomic<uint8_t>* pending, const ChangeRequest& change) {
  if (!pending->load(std::memory_order_acquire)) {
    *slot = change;
    pending->store(1, std::memory_order_release);
    return;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  *slot = change;
  pending->store(1, std::memory_order_release);
}

bool inside(const _MIX_CHANNEL& r, const uint8_t* begin, const uint8_t* end) {
  const uint8_t* first = r.data_end - r.length;
  return r.data_end > begin && first < end;
}

}  // namespace

const MIX_PAN* const snd_PanTable = kPanTable.data();

_MIX_CHANNEL mix_SilentRecord() {
  _MIX_CHANNEL r{};
  r.data_end = kSilentEnd;
  r.length = kSilentBytes;
  r.step = MIX_ONE;
  r.position = MIX_ONE;
  return r;
}

_MIX_CHANNEL mix_SilentStream() {
  _MIX_CHANNEL r = mix_SilentRecord();
  r.step = 4 * MIX_ONE;
  return r;
}

void mix_ComputeGains(_MIX_CHANNEL* record, int32_t pan, int32_t volume, int32_t master) {
  const MIX_PAN& entry = kPanTable[static_cast<uint32_t>(pan) & 0xFF];
  uint32_t shift = 16 + (record->volume_shift & 0xFF);
  if (shift > 62) shift = 62;
  // Volumes and the master volume are 0-255, so no gain's magnitude passes 255 and the frame
  // sums stay far inside their words.
  const int64_t scale = int64_t{std::clamp(volume, 0, 255)} * std::clamp(master, 0, 255);
  record->left_gain = static_cast<int32_t>((entry.left * scale) >> shift);
  record->right_gain = static_cast<int32_t>((entry.right * scale) >> shift);
}

int32_t mix_Step(uint32_t pitch, uint32_t rate_step) {
  uint64_t c = pitch == 0 ? 65536u : pitch;
  unsigned __int128 product = static_cast<unsigned __int128>(c) * rate_step;
  return static_cast<int32_t>(static_cast<uint64_t>(product >> 34));
}

int32_t mix_Apply(int32_t gain, int32_t x) {
  int32_t magnitude = gain < 0 ? -gain : gain;
  int32_t e = magnitude <= 3     ? 6
              : magnitude <= 7   ? 5
              : magnitude <= 15  ? 4
              : magnitude <= 31  ? 3
              : magnitude <= 63  ? 2
              : magnitude <= 127 ? 1
                                 : 0;
  if (e >= 3) return gain * x;
  // The gain rounded toward minus infinity to a multiple of 2^(3 - e).
  int32_t unit = 1 << (3 - e);
  int32_t rounded = (gain >= 0 ? gain / unit : -((-gain + unit - 1) / unit)) * unit;
  return rounded * x;
}

void mix_Lock() { g_lock.lock(); }
void mix_Unlock() { g_lock.unlock(); }

void snd_Mix(uint8_t* output, uint32_t frames) {
  std::lock_guard<std::mutex> hold(g_lock);
  take_over();
  if (snd_MixerPaused.load()) {
    std::memset(output, 0, static_cast<size_t>(frames) * 4);
    return;
  }
  mix_frames(output, frames);
}

void mix_InitLocked() {
  for (int32_t ch = 0; ch < MIX_CHANNELS; ++ch) {
    g_own.playing[ch] = mix_SilentRecord();
    g_own.continuation[ch] = mix_SilentRecord();
    g_req.loop[ch] = mix_SilentRecord();
    g_req.start_pending[ch].store(0);
    g_req.loop_pending[ch].store(0);
    g_req.change_playing_pending[ch].store(0);
    g_req.change_loop_pending[ch].store(0);
    g_req.stop_playing[ch].store(0);
    g_req.stop_loop[ch].store(0);
    g_game.reserved[ch] = 0;
    take_gains(ch);
    publish(ch);
  }
  stream_InitLocked();
  snd_EchoInit();
}

void snd_MixerInit() {
  std::lock_guard<std::mutex> hold(g_lock);
  mix_InitLocked();
}

void snd_MixerForgetLastFrame() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_kept = MixerKept{};
}

uint32_t mix_PlaySample(const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch, uint32_t user_value) {
  if (!playable(sample)) return 0;
  int32_t found = -1;
  for (int32_t ch = 0; ch < MIX_CHANNELS && found < 0; ++ch)
    if (!g_game.reserved[ch] && !g_view[ch].active.load() && !g_req.start_pending[ch].load()) found = ch;
  for (int32_t ch = 0; ch < MIX_CHANNELS && found < 0; ++ch)
    if (!g_game.reserved[ch] && !g_req.start_pending[ch].load() && g_view[ch].volume.load() < volume) found = ch;
  if (found < 0) return 0;
  fill_request(&g_req.start[found], sample, pan, volume, pitch, user_value);
  g_req.start_pending[found].store(1, std::memory_order_release);
  return g_req.start[found].handle;
}

uint32_t mix_PlaySampleOnChannel(int32_t channel, const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch,
                                 uint32_t user_value) {
  if (!valid_channel(channel) || !playable(sample)) return 0;
  if (g_req.start_pending[channel].load(std::memory_order_acquire)) return 0;
  fill_request(&g_req.start[channel], sample, pan, volume, pitch, user_value);
  g_req.start_pending[channel].store(1, std::memory_order_release);
  return g_req.start[channel].handle;
}

uint32_t mix_PlayLoopOnChannel(int32_t channel, const SND_SAMP* sample, int32_t pan, int32_t volume, uint32_t pitch) {
  // A loop comes in at sample 1 and is read there at once: it needs two samples at least.
  if (!valid_channel(channel) || !playable(sample) || sample->length < 2) return 0;
  _MIX_CHANNEL request;
  fill_request(&request, sample, pan, volume, pitch, 0);
  if (g_req.loop_pending[channel].load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_req.loop[channel] = request;
    g_req.loop_pending[channel].store(1, std::memory_order_release);
  } else {
    g_req.loop[channel] = request;
    g_req.loop_pending[channel].store(1, std::memory_order_release);
  }
  return request.handle;
}

uint32_t mix_SetVoice(uint32_t handle, int32_t pan, int32_t volume, uint32_t pitch) {
  if (handle == 0) return 0;
  ChangeRequest change{handle, pan, volume, pitch, snd_MasterVolume.load()};
  bool found = false;
  for (int32_t ch = 0; ch < MIX_CHANNELS; ++ch) {
    if (g_view[ch].handle.load() != handle) continue;
    found = true;
    post_change(&g_req.change_playing[ch], &g_req.change_playing_pending[ch], change);
  }
  if (found) {
    for (int32_t ch = 0; ch < MIX_CHANNELS; ++ch)
      if (g_view[ch].loop_handle.load() == handle)
        post_change(&g_req.change_loop[ch], &g_req.change_loop_pending[ch], change);
    return handle;
  }
  for (int32_t ch = 0; ch < MIX_CHANNELS; ++ch)
    if (g_req.start[ch].handle == handle) return handle;
  return 0;
}

uint32_t mix_SetLoopVoice(int32_t channel, int32_t pan, int32_t volume, uint32_t pitch) {
  if (!valid_channel(channel)) return 0;
  return mix_SetVoice(g_view[channel].loop_handle.load(), pan, volume, pitch);
}

uint32_t mix_FindVoice(uint32_t handle) {
  if (handle == 0) return 0;
  for (int32_t ch = 0; ch < MIX_CHANNELS; ++ch)
    if (g_view[ch].handle.load() == handle || g_req.start[ch].handle == handle) return handle;
  return 0;
}

int32_t mix_CountSampleVoices(const SND_SAMP* sample) {
  if (!playable(sample)) return 0;
  const uint8_t* end = snd_SampleData(sample) + sample->length;
  int32_t count = 0;
  for (int32_t ch = 0; ch < MIX_CHANNELS; ++ch) {
    if (g_view[ch].active.load() && g_view[ch].data_end.load() == end) count++;
    if (g_req.start_pending[ch].load(std::memory_order_acquire) && g_req.start[ch].data_end == end) count++;
  }
  return count;
}

void mix_StopVoice(uint32_t handle) {
  if (handle == 0) return;
  for (int32_t ch = 0; ch < MIX_CHANNELS; ++ch) {
    bool playing = g_view[ch].handle.load() == handle;
    bool looping = g_view[ch].loop_handle.load() == handle;
    if (!playing && !looping) continue;
    if (playing) g_req.stop_playing[ch].store(handle, std::memory_order_release);
    if (looping) g_req.stop_loop[ch].store(handle, std::memory_order_release);
    // The channel's start record is silenced too, unless a new start waits in it.
    if (!g_req.start_pending[ch].load(std::memory_order_acquire)) g_req.start[ch] = mix_SilentRecord();
  }
}

void mix_StopLoopVoice(int32_t channel) {
  if (valid_channel(channel)) mix_StopVoice(g_view[channel].loop_handle.load());
}

void mix_SetChannelReserved(int32_t channel, int32_t flag) {
  if (valid_channel(channel)) g_game.reserved[channel] = flag ? 1 : 0;
}

int32_t mix_ChannelActive(int32_t channel) { return valid_channel(channel) && g_view[channel].active.load() ? 1 : 0; }

void mix_SetEndRoutine(SND_END_ROUTINE routine) { g_end_routine.store(routine, std::memory_order_release); }

void mix_SilenceRangeLocked(const uint8_t* begin, const uint8_t* end) {
  for (int32_t ch = 0; ch < MIX_CHANNELS; ++ch) {
    if (inside(g_own.continuation[ch], begin, end)) g_own.continuation[ch] = mix_SilentRecord();
    if (inside(g_own.playing[ch], begin, end)) {
      copy_fields(&g_own.playing[ch], g_own.continuation[ch]);
      g_own.playing[ch].active = 0;
    }
    if (g_req.start_pending[ch].load() && inside(g_req.start[ch], begin, end)) {
      g_req.start[ch] = mix_SilentRecord();
      g_req.start_pending[ch].store(0);
    }
    if (g_req.loop_pending[ch].load() && inside(g_req.loop[ch], begin, end)) {
      g_req.loop[ch] = mix_SilentRecord();
      g_req.loop_pending[ch].store(0);
    }
    take_gains(ch);
    publish(ch);
  }
}
