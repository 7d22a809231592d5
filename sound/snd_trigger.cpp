// Sound requests: matching a request's keys to a bank's trigger and playing its sound or its
// set, with the random draws, the condition mask and the distance attenuation.
#include <cstring>

#include "shell/file.h"
#include "sound/snd_bank.h"

// Turns a sound request into mixer voices. snd_PlayTrigger keeps a copy of the request, finds the
// first trigger whose three keys all match, and passes control to play_Sound for a single sound or
// play_Set for a layered set. Both load samples on demand and end in start, which chooses the
// mixer call. The condition mask, the random state and each layer's position outlive a request, so
// the same request can sound different the next time. The initial mask of 6 admits layers carrying
// either bit 2 or bit 4.
uint32_t snd_ConditionMask = 6;

// Indexed by the distance in 256ths of the range: full strength at entry 0, silence at entry 255.
const uint8_t snd_DistanceTable[256] = {
    255, 238, 223, 210, 199, 189, 180, 172, 164, 158, 152, 146, 141, 136, 132, 127,  //
    124, 120, 116, 113, 110, 107, 104, 101, 99,  96,  94,  91,  89,  87,  85,  83,   //
    81,  80,  78,  76,  75,  73,  72,  70,  69,  67,  66,  65,  63,  62,  61,  60,   //
    59,  58,  57,  56,  55,  54,  53,  52,  51,  50,  49,  48,  47,  47,  46,  45,   //
    44,  43,  43,  42,  41,  41,  40,  39,  39,  38,  38,  37,  36,  36,  35,  35,   //
    34,  34,  33,  33,  32,  32,  31,  31,  30,  30,  29,  29,  28,  28,  27,  27,   //
    27,  26,  26,  25,  25,  25,  24,  24,  24,  23,  23,  23,  22,  22,  22,  21,   //
    21,  21,  20,  20,  20,  19,  19,  19,  19,  18,  18,  18,  18,  17,  17,  17,   //
    17,  16,  16,  16,  16,  15,  15,  15,  15,  14,  14,  14,  14,  14,  13,  13,   //
    13,  13,  13,  12,  12,  12,  12,  12,  11,  11,  11,  11,  11,  11,  10,  10,   //
    10,  10,  10,  10,  10,  9,   9,   9,   9,   9,   9,   9,   8,   8,   8,   8,    //
    8,   8,   8,   7,   7,   7,   7,   7,   7,   7,   7,   7,   6,   6,   6,   6,    //
    6,   6,   6,   6,   6,   5,   5,   5,   5,   5,   5,   5,   5,   5,   5,   5,    //
    4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   3,   3,   3,   3,    //
    3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   2,   2,   2,   2,   2,    //
    2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   1,   0,
};

namespace {
// The last request played; cleared by snd_ClearLastRequest.
_SOUND_REQUEST last_request;

// The random draw's state: set at program start and by snd_ResetRandomState.
constexpr uint32_t kRandomStart = 0x2B0749C1u;
uint32_t g_random_state = kRandomStart;

// The voices of the last set played.
using SetVoice = SND_SET_VOICE;
struct SetVoices {
  SetVoice voices[8];
  int32_t count;
};
SetVoices g_set;

// n must stay within 1 to 31, since a shift by 32 is undefined.
uint32_t rotl(uint32_t v, int n) { return v << n | v >> (32 - n); }

// Volumes from a bank file or a request are 0-255, whatever the file holds.
int32_t volume_of(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int32_t>(v); }

// A bank's pitch base and its random part add in 32 bits, wrapping as the words do.
int32_t add_Wrapping(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The middle 32 bits of a 64-bit product.
int32_t mul_Fixed(int32_t a, int32_t b) {
  // With 16.16 factors the result is 16.16 again: 98304 (1.5) times 131072 (2.0) gives 196608
  // (3.0).
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{a} * b) >> 16));
}

// A token of 0 means untracked, and a channel of -1 means the request names no channel.
uint32_t start(const _SOUND_REQUEST* r, const SND_SAMP* sample, int32_t pan, int32_t volume, int32_t pitch,
               uint32_t token) {
  uint32_t p = static_cast<uint32_t>(pitch);
  if (token)
    return r->channel == -1 ? snd_PlaySampleTracked(sample, pan, volume, p, token)
                            : snd_PlaySampleOnChannelTracked(r->channel, sample, pan, volume, p, token);
  return r->channel == -1 ? snd_PlaySample(sample, pan, volume, p)
                          : snd_PlaySampleOnChannel(r->channel, sample, pan, volume, p);
}

void load_Sound(_SNDTRIG_BANK* bank, _SNDTRIG_SOUND* sound, int32_t tracked) {
  // The bank file is opened only for a sound that has data and is not loaded yet; callers must
  // test loaded afterwards, as a failed open returns silently.
  if (sound->loaded || !sound->size || file_OpenEx(bank->name) <= 0) return;
  snd_LoadBankSound(bank, sound, tracked);
  file_CloseEx();
}

// Returns the voice's handle, 0 when the sound is not loaded or too quiet, or -1 when the bank's
// voice limit is reached.
int32_t play_Sound(const _SOUND_REQUEST* r, _SNDTRIG_BANK* bank, _SNDTRIG_SOUND* sound) {
  bool tracked = (r->flags & 2) != 0;
  load_Sound(bank, sound, tracked);
  if (!sound->loaded) return 0;
  // A sound volume of 0 counts as 255. The shift scales the product back: 200 with a request
  // volume of 128 gives 25600 >> 8 = 100.
  int32_t volume = ((sound->volume ? sound->volume : 255) * volume_of(r->volume)) >> 8;
  if (volume < static_cast<int32_t>(bank->min_volume)) return 0;
  if (tracked && r->completion) {
    sound->completion = r->completion;
    sound->completion_argument = r->completion_argument;
  }
  // Request flag 1 bypasses the limit, and a limit of 0 means none.
  if (!(r->flags & 1) && bank->voice_limit &&
      snd_CountSampleVoices(sound->sample) >= static_cast<int32_t>(bank->voice_limit))
    return -1;
  uint32_t token = tracked ? snd_TrackToken(bank, sound) : 0;
  return static_cast<int32_t>(start(r, sound->sample, r->pan, volume, r->pitch, token));
}

int32_t play_Set(const _SOUND_REQUEST* r, _SNDTRIG_BANK* bank, _SNDTRIG_SET* set) {
  std::memset(&g_set, 0, sizeof g_set);
  if (!set->complete) return 0;
  // The count test keeps the writes inside the eight voices; further layers are dropped.
  for (uint32_t l = 0; l < set->layer_count && g_set.count < 8; ++l) {
    _SNDTRIG_LAYER* layer = set->layers[l];
    // The layer must share bit 2 or bit 4 with the condition mask.
    if (!layer->member_count || !(layer->flags & snd_ConditionMask & 6)) continue;
    // With set flag 1, bit 0x20 must also be equal in the layer and the mask, both set or both
    // clear.
    if ((set->flags & 1) && ((layer->flags ^ snd_ConditionMask) & 0x20)) continue;
    uint32_t pick;
    // Flag 0x10 plays the members in turn, the position being kept in the layer: three members
    // give 0, 1, 2, 0. Other layers draw one at random.
    if (layer->flags & 0x10) {
      pick = layer->next < layer->member_count ? layer->next : 0;
      layer->next = static_cast<uint16_t>(pick + 1 >= layer->member_count ? 0 : pick + 1);
    } else {
      pick = static_cast<uint32_t>(snd_Random(layer->member_count));
    }
    _SNDTRIG_MEMBER* member = layer->members[pick];
    if (!member->sound) continue;
    load_Sound(bank, member->sound, 0);
    SetVoice& v = g_set.voices[g_set.count++];
    v.sample = member->sound->loaded ? member->sound->sample : nullptr;
    v.pan = (layer->flags & 1) ? r->pan : 0;
    // Both draws advance the random state even for a range of 0, so reordering or skipping them
    // changes every later draw from the same state.
    int32_t a = add_Wrapping(set->pitch_base, snd_Random(set->pitch_range));
    int32_t b = add_Wrapping(member->pitch_base, snd_Random(member->pitch_range));
    // A request pitch of 0 means unchanged, 65536 being 1.0 in 16.16.
    int32_t c = r->pitch ? r->pitch : 65536;
    v.pitch = mul_Fixed(mul_Fixed(a, b), c);
    v.volume =
        layer->range
            ? static_cast<int32_t>(snd_DistanceVolume(r->distance, layer->range, member->volume, member->max_volume))
            : volume_of(r->volume);
  }
  int32_t looked = 0;
  // Voices start only after every layer has been drawn and loaded. The first one without a sample
  // ends the pass, so later ones keep a handle of 0. The result also counts voices too quiet to
  // start.
  for (; looked < g_set.count; ++looked) {
    SetVoice& v = g_set.voices[looked];
    if (!v.sample) break;
    if (static_cast<uint32_t>(v.volume) >= bank->min_volume) v.handle = start(r, v.sample, v.pan, v.volume, v.pitch, 0);
  }
  return looked;
}

}  // namespace

int32_t snd_Random(int32_t range) {
  g_random_state = rotl(rotl(g_random_state, 11) + g_random_state, 3);
  // Scales the low byte to 0 .. range - 1: for a range of 3, byte 85 gives 255 >> 8 = 0 and byte
  // 86 gives 258 >> 8 = 1.
  return static_cast<int32_t>((g_random_state & 255) * static_cast<uint32_t>(range)) >> 8;
}

// The pointer leads to the shared record, which the next set played overwrites.
const SND_SET_VOICE* snd_SetVoices(int32_t* count) {
  if (count) *count = g_set.count;
  return g_set.voices;
}

void snd_SetRandomState(uint32_t state) { g_random_state = state; }
void snd_ResetRandomState() { g_random_state = kRandomStart; }

uint32_t snd_DistanceVolume(int32_t distance, uint32_t range, uint32_t volume, uint32_t max_volume) {
  // The distance is in 65536ths of the range's unit, so the range is scaled up in 64 bits to
  // match.
  int64_t whole = int64_t{range} * 65536;
  uint32_t factor = 0;
  if (distance <= whole && whole != 0) {
    // For range 100 and distance 3276800, q is 32768 and entry 128 gives 17; a volume of 200 then
    // becomes 3400 >> 8 = 13. At exactly the full range q is 65536, and the factor stays 0.
    int64_t q = int64_t{distance} * 65536 / whole;
    if (q >= 0 && q < 65536) factor = snd_DistanceTable[q >> 8];
  }
  const uint32_t limit = static_cast<uint32_t>(volume_of(max_volume));
  uint32_t v = static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(volume_of(volume))} * factor) >> 8);
  return v > limit ? limit : v;
}

// Hands back the old mask so that a caller can restore it.
uint32_t snd_SetConditionMask(uint32_t mask) {
  uint32_t previous = snd_ConditionMask;
  snd_ConditionMask = mask;
  return previous;
}

// The result's meaning depends on the trigger: a handle for a sound, a count of voices for a set.
// 0 means nothing to play, and -1 no matching trigger or a voice limit reached.
int32_t snd_PlayTrigger(const _SOUND_REQUEST* request, _SNDTRIG_BANK* bank) {
  if (!request || !bank) return 0;
  // Copied before the search, so a request that matches nothing is remembered too.
  last_request = *request;
  if (!bank->triggers) return bank->name[0] && !bank->header[3] ? -1 : 0;  // a loaded bank without triggers
  for (uint32_t i = 0; i < bank->header[3]; ++i) {
    const _SNDTRIG_TRIGGER& t = bank->triggers[i];
    if (t.keys[0] != request->keys[0] || t.keys[1] != request->keys[1] || t.keys[2] != request->keys[2]) continue;
    if (t.is_set) {
      // The index comes from the bank's data, so it is checked against the bank's own count before
      // use.
      if (!bank->sets || t.index >= bank->directory[1]) return 0;
      return play_Set(request, bank, &bank->sets[t.index]);
    }
    if (!bank->sounds || t.index >= bank->header[2]) return 0;
    return play_Sound(request, bank, &bank->sounds[t.index]);
  }
  return -1;
}

const _SOUND_REQUEST& snd_LastRequest() { return last_request; }

void snd_ClearLastRequest() { last_request = {}; }
