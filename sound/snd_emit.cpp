// 3-D sound emitters: the table, the owners' changes, and the update that moves them and, on
// every fourth call, gives the voices to the loudest and retunes the loops that keep theirs.
#include "sound/snd_emit.h"

#include <cmath>
#include <cstring>

#include "shell/fix.h"

namespace {

// Keeps a table of looping sound sources and shares a small range of mixer channels among them.
// Owners hold handles and change their entries through them; each update takes the listener's
// place and moves the entries flagged for it. Every fourth update collects the audible entries as
// candidates, sorts them by volume, retunes or stops the voices already assigned and starts new
// loops on free ones. The slots tie a channel to an emitter by handle, not by table index, because
// removal reorders the table. snd_InitEmitters has to run first, as there are no voices before it.
int32_t default_Volume(int32_t distance, const _EMITTER*) {
  int32_t d = distance >> 11;
  return 255 - (d < 255 ? d : 255);
}
int32_t default_Pan(int32_t dx, int32_t, int32_t, int32_t) { return dx & 255; }
void default_Start(int32_t, uint32_t, uint32_t) {}

struct Candidate {
  int32_t emitter;
  int32_t volume;
};

// Set by snd_InitEmitters, for the flight.
struct EmitterSetup {
  int32_t first_channel;
  int32_t voice_count;
  SND_EMITTER_VOLUME volume;
  SND_EMITTER_PAN pan;
  SND_EMITTER_START start;
};
// Changed by every update.
struct EmitterState {
  int32_t count;
  uint32_t handle_counter;
  uint32_t update_counter;
  int32_t listener[3];
  int32_t listener_velocity[3];
  _EMITTER table[SND_MAX_EMITTERS];
  uint32_t slots[SND_MAX_EMITTER_VOICES];
  int32_t candidate_count;
  Candidate candidates[SND_MAX_EMITTER_VOICES];
};

EmitterSetup g_setup{0, 0, default_Volume, default_Pan, default_Start};
EmitterState g_state;

// Marks a slot whose loop has to be started anew. It is not 0, so the slot does not count as free,
// and it matches no emitter; the next assignment therefore stops the voice and frees the slot, and
// the emitter can get a voice again in the same pass.
constexpr uint32_t kRestart = 0xFFFFFFFFu;

_EMITTER* find(uint32_t handle) {
  for (int32_t i = 0; i < g_state.count; ++i)
    if (g_state.table[i].handle == handle) return &g_state.table[i];
  return nullptr;
}

// Negating v + 1 keeps the lowest 32-bit value from overflowing, at the cost of one unit: -5 gives
// 4.
int32_t magnitude(int32_t v) { return v >= 0 ? v : -(v + 1); }

// The octagonal estimate of the three magnitudes, limited to the largest 32-bit value.
int32_t estimate(int32_t x, int32_t y, int32_t z) {
  // The two swaps bring the largest into a, and 5/16 of the other two is added: 300, 400 and 0
  // give 400 + 93 = 493, where the true distance is 500. The sum needs 64 bits before it is
  // limited.
  int64_t a = x, b = y, c = z;
  if (a < b) std::swap(a, b);
  if (a < c) std::swap(a, c);
  int64_t d = a + ((5 * (b + c)) >> 4);
  return d > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(d);
}

void offset(const _EMITTER* e, int32_t out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = fix_WrapSub(e->position[i], g_state.listener[i]);
}

void refresh_Pan(_EMITTER* e) {
  int32_t o[3];
  offset(e, o);
  int32_t d = estimate(magnitude(o[0]), magnitude(o[1]), magnitude(o[2]));
  e->current_pan = static_cast<uint8_t>(g_setup.pan(o[0], o[1], o[2], d));
}

// A kept voice only has its pan, volume and pitch set, so without the restart mark it would go on
// looping the old sample.
void set_Sample(_EMITTER* e, const SND_SAMP* sample) {
  if (sample != e->sample)
    for (int32_t s = 0; s < g_setup.voice_count; ++s)
      if (g_state.slots[s] == e->handle) g_state.slots[s] = kRestart;
  e->sample = sample;
}

void select_Emitters() {
  g_state.candidate_count = 0;
  for (int32_t i = 0; i < g_state.count && g_state.candidate_count < SND_MAX_EMITTER_VOICES; ++i) {
    _EMITTER* e = &g_state.table[i];
    if (!e->sample || (e->flags & 0x20)) continue;
    int32_t m[3];
    for (int k = 0; k < 3; ++k) m[k] = magnitude(fix_WrapSub(g_state.listener[k], e->position[k]));
    // The estimate is never below the largest magnitude, so one axis out of range already rules
    // the emitter out.
    if (m[0] > e->range || m[2] > e->range || m[1] > e->range) continue;
    int32_t d = estimate(m[0], m[1], m[2]);
    if (d > e->range) continue;
    e->distance = d;
    int32_t factor = g_setup.volume(d, e);
    if (factor > 255) factor = 255;
    if (factor < 0) factor = 0;
    // Both factors reach 255 at most, so the product shifted by 8 peaks at 254; a factor of 128 on
    // volume 200 gives 100. An emitter that comes out at 0 is still a candidate.
    int32_t v = (factor * e->volume) >> 8;
    if (v > e->max_volume) v = e->max_volume;
    e->current_volume = static_cast<uint8_t>(v);
    g_state.candidates[g_state.candidate_count++] = {i, v};
  }
}

// Loudest first; one or two candidates stay in table order.
void sort_Candidates() {
  int32_t n = g_state.candidate_count;
  if (n < 3) return;
  Candidate* c = g_state.candidates;
  int32_t h = 1;
  while (h < n) h = 3 * h + 1;
  // A shell sort with the gaps 1, 4, 13 and so on: five candidates raise h to 13, and the passes
  // then run with 4 and 1.
  do {
    h /= 3;
    for (int32_t i = h; i < n; ++i) {
      Candidate moving = c[i];
      int32_t j = i;
      while (j >= h && c[j - h].volume < moving.volume) {
        c[j] = c[j - h];
        j -= h;
      }
      c[j] = moving;
    }
  } while (h > 1);
}

// Voices already held are settled first, and their emitters leave the candidate list, so what
// remains are newcomers for the free slots. A held voice is not given up to a louder newcomer.
void assign_Voices() {
  select_Emitters();
  sort_Candidates();
  Candidate* c = g_state.candidates;
  for (int32_t s = g_setup.voice_count - 1; s >= 0; --s) {
    uint32_t handle = g_state.slots[s];
    if (!handle) continue;
    int32_t found = -1;
    for (int32_t k = g_state.candidate_count - 1; k >= 0 && found < 0; --k)
      if (g_state.table[c[k].emitter].handle == handle) found = k;
    int32_t channel = g_setup.first_channel + s;
    // No match means the emitter was removed, was not selected this time, or has its slot marked
    // for a restart.
    if (found < 0) {
      snd_StopLoopVoice(channel);
      g_state.slots[s] = 0;
      continue;
    }
    _EMITTER* e = &g_state.table[c[found].emitter];
    // Closing the gap keeps the list sorted, so the newcomers below are still served in order.
    std::memmove(&c[found], &c[found + 1], sizeof(Candidate) * (g_state.candidate_count - found - 1));
    g_state.candidate_count--;
    int32_t o[3];
    offset(e, o);
    e->current_pan = static_cast<uint8_t>(g_setup.pan(o[0], o[1], o[2], e->distance));
    int32_t pitch = (e->flags & 4) ? snd_DopplerPitch(e) : e->rate;
    snd_SetLoopVoice(channel, e->current_pan, e->current_volume, static_cast<uint32_t>(pitch));
  }
  for (int32_t k = 0; k < g_state.candidate_count; ++k) {
    int32_t s = g_setup.voice_count - 1;
    while (s >= 0 && g_state.slots[s]) --s;
    if (s < 0) continue;
    _EMITTER* e = &g_state.table[c[k].emitter];
    if (!e->sample) continue;
    if (e->flags & 8) g_setup.start(1, e->owner_value, e->handle);
    // The slot is taken only when the loop did start; otherwise it stays free for the next
    // candidate.
    if (snd_PlayLoopOnChannel(g_setup.first_channel + s, e->sample, e->current_pan, e->current_volume,
                              static_cast<uint32_t>(e->current_pitch)))
      g_state.slots[s] = e->handle;
  }
}

}  // namespace

void snd_InitEmitters(int32_t first_channel, int32_t voice_count, SND_EMITTER_VOLUME volume, SND_EMITTER_PAN pan,
                      SND_EMITTER_START start) {
  if (voice_count < 0) voice_count = 0;
  if (voice_count > SND_MAX_EMITTER_VOICES) voice_count = SND_MAX_EMITTER_VOICES;
  // Null routines are replaced here, so the calls elsewhere need no test.
  g_setup = {first_channel, voice_count, volume ? volume : default_Volume, pan ? pan : default_Pan,
             start ? start : default_Start};
  g_state.count = 0;
  g_state.handle_counter = 1;
  g_state.update_counter = 0;
  g_state.candidate_count = 0;
  std::memset(g_state.slots, 0, sizeof g_state.slots);
}

uint32_t snd_AddEmitter(uint32_t owner_value, uint8_t flags, int32_t range, const int32_t position[3],
                        const int32_t velocity[3]) {
  if (g_state.count >= static_cast<int32_t>(SND_MAX_EMITTERS)) return 0;
  _EMITTER* e = &g_state.table[g_state.count++];
  std::memset(e, 0, sizeof *e);
  // The counter starts at 1, so the first handle is 2; 0 is kept for failure and for a free slot.
  e->handle = ++g_state.handle_counter;
  e->owner_value = owner_value;
  e->flags = flags;
  e->range = range;
  for (int i = 0; i < 3; ++i) {
    e->position[i] = position ? position[i] : 0;
    e->velocity[i] = velocity ? velocity[i] : 0;
  }
  return e->handle;
}

uint32_t snd_SetEmitter(uint32_t handle, const SND_SAMP* sample, int32_t rate, uint8_t volume, uint8_t max_volume,
                        const int32_t position[3], const int32_t velocity[3]) {
  _EMITTER* e = find(handle);
  if (!e) return 0;
  // The current pitch is reset with the rate, so Doppler smoothing starts from the unshifted
  // value.
  e->rate = e->current_pitch = rate;
  e->volume = volume;
  e->max_volume = max_volume;
  set_Sample(e, sample);
  for (int i = 0; i < 3; ++i) {
    if (velocity) e->velocity[i] = velocity[i];
    if (position) e->position[i] = position[i];
  }
  refresh_Pan(e);
  e->current_volume = 0;
  return handle;
}

// Each mask bit selects one field, and fields without their bit keep their values. The pan is
// worked out again only when the position changes.
uint32_t snd_UpdateEmitter(const _EMITTER_REQUEST* r) {
  _EMITTER* e = r ? find(r->handle) : nullptr;
  if (!e) return 0;
  if (r->mask & 0x10) e->rate = e->current_pitch = r->rate;
  if (r->mask & 0x80) e->flags = r->flags;
  if (r->mask & 0x20) e->volume = r->volume;
  if (r->mask & 0x40) e->max_volume = r->max_volume;
  if (r->mask & 0x08) e->range = r->range;
  if (r->mask & 0x04) set_Sample(e, r->sample);
  if (r->mask & 0x02) std::memcpy(e->velocity, r->velocity, sizeof e->velocity);
  if (r->mask & 0x01) {
    std::memcpy(e->position, r->position, sizeof e->position);
    refresh_Pan(e);
  }
  return r->handle;
}

// Both arrays are copied whole, so neither may be null here, unlike in snd_SetEmitter.
uint32_t snd_SetEmitterMotion(uint32_t handle, const int32_t position[3], const int32_t velocity[3]) {
  _EMITTER* e = find(handle);
  if (!e) return 0;
  std::memcpy(e->position, position, sizeof e->position);
  std::memcpy(e->velocity, velocity, sizeof e->velocity);
  refresh_Pan(e);
  return handle;
}

// The last entry fills the hole, so indices and pointers into the table may then mean another
// emitter, while handles stay good. A voice it held sounds on until the next assignment misses the
// handle.
uint32_t snd_RemoveEmitter(uint32_t handle) {
  _EMITTER* e = find(handle);
  if (!e) return 0;
  *e = g_state.table[--g_state.count];
  return handle;
}

void snd_UpdateEmitters(const int32_t listener_position[3], const int32_t listener_velocity[3]) {
  // Without a given velocity, the listener's is its movement since the last update, so it has to
  // be taken before the old position is overwritten.
  for (int i = 0; i < 3; ++i) {
    g_state.listener_velocity[i] =
        listener_velocity ? listener_velocity[i] : fix_WrapSub(listener_position[i], g_state.listener[i]);
    g_state.listener[i] = listener_position[i];
  }
  for (int32_t i = 0; i < g_state.count; ++i) {
    _EMITTER* e = &g_state.table[i];
    if (e->flags & 1)
      for (int k = 0; k < 3; ++k) e->position[k] = fix_WrapAdd(e->position[k], e->velocity[k]);
  }
  if (++g_state.update_counter % 4 == 0) assign_Voices();
}

int32_t snd_DopplerPitch(_EMITTER* e) {
  double d[2];
  // Pass 0 measures the present distance, pass 1 the distance one update ahead by the relative
  // velocity.
  for (int pass = 0; pass < 2; ++pass) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
      int32_t diff = fix_WrapSub(e->position[k], g_state.listener[k]);
      if (pass) diff = fix_WrapAdd(diff, fix_WrapSub(e->velocity[k], g_state.listener_velocity[k]));
      sum += static_cast<double>(diff) * diff;
    }
    d[pass] = std::nearbyint(std::sqrt(sum));
  }
  int64_t change = static_cast<int64_t>(d[1] - d[0]);
  // This is change x 11 / 64, taken from a 16.16 factor of one. Receding by 64000 gives k = 11000
  // and factor 54536, so a rate of 22050 aims at 18348. The factor's floor is a quarter of the
  // rate.
  int64_t k = (change * (int64_t{11} << 26)) >> 32;
  int64_t factor = 65536 - k;
  if (factor < 16384) factor = 16384;
  int32_t target =
      static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>((int64_t{e->rate} * factor) >> 16)));
  // Three quarters of the way to the target each time, to avoid jumps: from 22050 towards 18348
  // gives 19273.
  e->current_pitch = static_cast<int32_t>((3 * int64_t{target} + e->current_pitch) >> 2);
  return e->current_pitch;
}

int32_t snd_EmitterCount() { return g_state.count; }
const _EMITTER* snd_EmitterAt(int32_t index) {
  return index >= 0 && index < g_state.count ? &g_state.table[index] : nullptr;
}
// Gives 0 for a free slot and for an index out of range alike; a slot awaiting its restart shows
// the mark, not a handle.
uint32_t snd_VoiceSlot(int32_t slot) { return slot >= 0 && slot < SND_MAX_EMITTER_VOICES ? g_state.slots[slot] : 0; }
