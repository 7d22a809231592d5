// Sound-trigger banks: loading a bank (checked before use), freeing it, its sounds by name and
// preloading, and the window thread's end of a tracked play.
#include "sound/snd_bank.h"

#include <atomic>
#include <cstring>

#include "shell/bytes.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "sound/snd.h"
#include "sound/snd_end.h"

// Loads a trigger bank's records from its file into pool blocks and ties playing samples back to
// their bank. A load checks the counts and offsets it follows and copies the records; a sound's
// data is read later from the reopened file, by preloading, by name or for a play. Loaded banks
// take a slot in a registry, from which a tracked play gets its token. When that play ends the
// token comes back and must match the registry before the sound is touched. Freeing empties the
// slot first, then silences and releases samples under the mixer's lock.
SND_END_ROUTINE snd_BankEndRoutine = snd_DefaultEndRoutine;
_SNDTRIG_BANK snd_GameBank;

namespace {

// The banks that tracked plays may name: a token carries the slot (1-7), the bank's load
// generation (12 bits) and the sound's index (16 bits), so it stays below 0x80000000.
constexpr int32_t kBankSlots = 7;
struct BankRegistry {
  _SNDTRIG_BANK* banks[kBankSlots + 1];
  uint32_t generation;  // the last one handed out
};
BankRegistry g_registry;

// Window thread: the ended values received (a diagnostic the tests read).
std::atomic<int32_t> g_end_count{0};
std::atomic<uint32_t> g_end_last{0};

// Answers 1 to 7, or 0 when the bank is not listed. Given null it finds the first empty slot,
// because empty slots hold null.
int32_t registry_Slot(const _SNDTRIG_BANK* bank) {
  for (int32_t i = 1; i <= kBankSlots; ++i)
    if (g_registry.banks[i] == bank) return i;
  return 0;
}

// A record loaded again keeps its slot but takes a new generation, so tokens of its earlier load
// stop matching. With seven other banks listed the bank still loads, but snd_TrackToken answers 0
// for it.
void registry_Add(_SNDTRIG_BANK* bank) {
  int32_t slot = registry_Slot(bank);
  if (!slot) slot = registry_Slot(nullptr);
  if (slot) g_registry.banks[slot] = bank;
  // Wraps within 12 bits and skips 0, which a zeroed record carries: 0xFFF + 1 masks to 0 and
  // becomes 1.
  g_registry.generation = (g_registry.generation + 1) & 0xFFF;
  if (!g_registry.generation) g_registry.generation = 1;
  bank->generation = g_registry.generation;
}

bool terminated(const char* field, uint32_t bytes) { return std::memchr(field, 0, bytes) != nullptr; }

// Subtracts instead of adding so that no sum can wrap: with size 100 and offset 90, 10 bytes pass
// and 11 fail.
bool inside(uint64_t offset, uint64_t bytes, uint64_t size) { return offset <= size && bytes <= size - offset; }

void* pool_Block(uint64_t bytes, const char* label) {
  if (bytes == 0 || bytes > 0x7FFFFFFF) return nullptr;
  return mem_Alloc(static_cast<uint32_t>(bytes), 8, 0, label);
}

// Returns one loaded sound's sample to the memory it came from.
void release_Sample(_SNDTRIG_SOUND* sound) {
  // Set members may share a sound; since loaded is cleared below, a second call for it does
  // nothing and the block is freed once.
  if (!sound->loaded) return;
  if (sound->temporary)
    mem_TempFree(sound->sample);
  else
    mem_Free(sound->sample);
  sound->loaded = 0;
  sound->temporary = 0;
  sound->sample = nullptr;
}

void free_Sets(_SNDTRIG_BANK* bank) {
  if (!bank->sets) return;
  for (uint32_t s = 0; s < bank->directory[1]; ++s) {
    _SNDTRIG_SET& set = bank->sets[s];
    if (!set.layer_block) continue;
    for (uint32_t l = 0; l < set.layer_count; ++l) {
      _SNDTRIG_LAYER* layer = set.layers[l];
      // members[0] is the start of the layer's one member block, so freeing it frees them all. It
      // is null when the layer is empty or its block could not be had.
      if (!layer || !layer->members[0]) continue;
      for (uint32_t m = 0; m < layer->member_count; ++m)
        if (layer->members[m]->sound) release_Sample(layer->members[m]->sound);
      mem_Free(layer->members[0]);
    }
    mem_Free(set.layer_block);
  }
  mem_Free(bank->sets);
  bank->sets = nullptr;
}

// Reads the sets of the file image; false when the file is not well formed. A block that
// cannot be had leaves its set incomplete.
bool read_Sets(_SNDTRIG_BANK* bank, const uint8_t* f, uint32_t n) {
  uint32_t at = bank->header[4];
  if (!inside(at, 12, n)) return false;
  uint32_t d = bytes_U32(f + at);
  if (d < 12 || d > 20 || !inside(at, d, n)) return false;
  for (uint32_t i = 0; i * 4 < d; ++i) bank->directory[i] = bytes_U32(f + at + i * 4);
  uint32_t count = bank->directory[1], records = bank->directory[2];
  if (!inside(records, uint64_t{count} * SNDTRIG_SET_BYTES, n)) return false;
  // This pass checks the sets, layers and members before anything is allocated, so the building
  // pass below can follow the same offsets unchecked and a refusal leaves no set blocks behind.
  for (uint32_t s = 0; s < count; ++s) {
    const uint8_t* r = f + records + s * SNDTRIG_SET_BYTES;
    if (bytes_U32(r + 36) > SNDTRIG_MAX_LAYERS) return false;
    for (uint32_t l = 0; l < bytes_U32(r + 36); ++l) {
      uint32_t lo = bytes_U32(r + 40 + l * 4);
      if (!inside(lo, SNDTRIG_LAYER_BYTES, n)) return false;
      uint32_t members = bytes_U16(f + lo);
      if (members > SNDTRIG_MAX_MEMBERS) return false;
      for (uint32_t m = 0; m < members; ++m) {
        uint32_t mo = bytes_U32(f + lo + 16 + m * 4);
        // The index check is what makes the address taken from bank->sounds below valid; read_Bank
        // fills that array before calling here.
        if (!inside(mo, SNDTRIG_MEMBER_BYTES, n) || bytes_U32(f + mo) >= bank->header[2]) return false;
      }
    }
  }
  // Null for a count of 0 and also when the pool is short. directory[1] keeps the file's count
  // either way, so test sets before using the count.
  bank->sets = static_cast<_SNDTRIG_SET*>(pool_Block(uint64_t{count} * sizeof(_SNDTRIG_SET), "SNDTRIG SETS"));
  if (!bank->sets) return true;  // the bank has no sets
  std::memset(bank->sets, 0, count * sizeof(_SNDTRIG_SET));
  for (uint32_t s = 0; s < count; ++s) {
    const uint8_t* r = f + records + s * SNDTRIG_SET_BYTES;
    _SNDTRIG_SET& set = bank->sets[s];
    set.pitch_base = bytes_S32(r + 28);
    set.pitch_range = bytes_S32(r + 32);
    set.layer_count = bytes_U32(r + 36);
    set.flags = bytes_U32(r + 76);
    for (uint32_t l = 0; l < SNDTRIG_MAX_LAYERS; ++l) set.layer_offsets[l] = bytes_U32(r + 40 + l * 4);
    set.complete = 1;
    if (!set.layer_count) continue;
    set.layer_block =
        static_cast<_SNDTRIG_LAYER*>(pool_Block(uint64_t{set.layer_count} * sizeof(_SNDTRIG_LAYER), "SET LAYERS"));
    if (!set.layer_block) {
      set.complete = 0;
      continue;
    }
    std::memset(set.layer_block, 0, set.layer_count * sizeof(_SNDTRIG_LAYER));
    for (uint32_t l = 0; l < set.layer_count; ++l) {
      const uint8_t* lr = f + set.layer_offsets[l];
      _SNDTRIG_LAYER* layer = &set.layer_block[l];
      set.layers[l] = layer;
      layer->member_count = bytes_U16(lr);
      layer->next = bytes_U16(lr + 2);
      layer->range = bytes_U32(lr + 4);
      layer->flags = bytes_U32(lr + 8);
      for (uint32_t m = 0; m < SNDTRIG_MAX_MEMBERS; ++m) layer->member_offsets[m] = bytes_U32(lr + 16 + m * 4);
      if (!layer->member_count) continue;
      auto* block = static_cast<_SNDTRIG_MEMBER*>(
          pool_Block(uint64_t{layer->member_count} * sizeof(_SNDTRIG_MEMBER), "LAYER MEMBERS"));
      if (!block) {
        // The other layers are still built. This one's members stay null, which free_Sets takes as
        // nothing to free.
        set.complete = 0;
        continue;
      }
      for (uint32_t m = 0; m < layer->member_count; ++m) {
        const uint8_t* mr = f + layer->member_offsets[m];
        _SNDTRIG_MEMBER& member = block[m];
        member.sound_index = bytes_U32(mr);
        member.sound = &bank->sounds[member.sound_index];
        member.pitch_base = bytes_S32(mr + 4);
        member.pitch_range = bytes_S32(mr + 8);
        member.volume = bytes_U32(mr + 12);
        member.max_volume = bytes_U32(mr + 16);
        layer->members[m] = &member;
      }
    }
  }
  return true;
}

// Reads the bank from its file image; false when it is not well formed or an array cannot be had.
bool read_Bank(_SNDTRIG_BANK* bank, const uint8_t* f, uint32_t n) {
  // 20 bytes hold the five words up to header[4], the set directory's offset, so that word is
  // always present.
  if (n < 20) return false;
  uint32_t h = bytes_U32(f);
  if (h < 20 || h > 60 || h > n) return false;
  // A 24-byte header fills header[0] to header[5]; header[6] keeps the 0 it got when the record
  // was cleared.
  for (uint32_t i = 0; i < 7 && i * 4 + 4 <= h; ++i) bank->header[i] = bytes_U32(f + i * 4);
  uint32_t sounds = bank->header[2], triggers = bank->header[3];
  if (sounds > 0x10000) return false;  // a token holds a 16-bit index
  // Computed in 64 bits so that a large count cannot wrap. The trigger check covers the sound
  // records too, as it starts at their end: four sounds after a 24-byte header end at 24 + 4 x 52
  // = 232.
  uint64_t sounds_end = uint64_t{h} + uint64_t{sounds} * SNDTRIG_SOUND_BYTES;
  if (!inside(sounds_end, uint64_t{triggers} * SNDTRIG_TRIGGER_BYTES, n)) return false;
  for (uint32_t i = 0; i < sounds; ++i) {
    const uint8_t* r = f + h + i * SNDTRIG_SOUND_BYTES;
    // find_Sound runs strcmp on the copied name, which needs a NUL inside the field.
    if (!terminated(reinterpret_cast<const char*>(r), SNDTRIG_NAME_BYTES)) return false;
    if (!inside(bytes_U32(r + 24), bytes_U32(r + 28), n)) return false;
  }
  if (sounds) {
    bank->sounds = static_cast<_SNDTRIG_SOUND*>(pool_Block(uint64_t{sounds} * sizeof(_SNDTRIG_SOUND), "SNDTRIG DATA"));
    if (!bank->sounds) return false;
    std::memset(bank->sounds, 0, sounds * sizeof(_SNDTRIG_SOUND));
    for (uint32_t i = 0; i < sounds; ++i) {
      const uint8_t* r = f + h + i * SNDTRIG_SOUND_BYTES;
      _SNDTRIG_SOUND& s = bank->sounds[i];
      std::memcpy(s.name, r, SNDTRIG_NAME_BYTES);
      s.offset = bytes_U32(r + 24);
      s.size = bytes_U32(r + 28);
      s.spare = r[32];
      s.volume = r[33];
    }
  }
  if (triggers) {
    bank->triggers =
        static_cast<_SNDTRIG_TRIGGER*>(pool_Block(uint64_t{triggers} * sizeof(_SNDTRIG_TRIGGER), "SNDTRIG TRIGGERS"));
    if (!bank->triggers) return false;
    for (uint32_t i = 0; i < triggers; ++i) {
      const uint8_t* r = f + sounds_end + i * SNDTRIG_TRIGGER_BYTES;
      _SNDTRIG_TRIGGER& t = bank->triggers[i];
      for (int k = 0; k < 3; ++k) t.keys[k] = bytes_U16(r + k * 2);
      t.is_set = bytes_U16(r + 6);
      t.index = bytes_U16(r + 8);
      t.spare = bytes_U16(r + 10);
    }
  }
  return bank->header[4] == 0 || read_Sets(bank, f, n);
}

// Frees the bank's blocks; the caller holds the mixer's lock and has silenced its samples.
void free_Blocks(_SNDTRIG_BANK* bank) {
  // The sets go first because their members point into the sounds freed below.
  free_Sets(bank);
  if (bank->sounds) {
    // A sample loaded by a tracked play whose end will now be dropped goes back too.
    for (uint32_t i = 0; i < bank->header[2]; ++i)
      if (bank->sounds[i].temporary) release_Sample(&bank->sounds[i]);
    mem_Free(bank->sounds);
  }
  if (bank->triggers) mem_Free(bank->triggers);
  bank->sounds = nullptr;
  bank->triggers = nullptr;
}

_SNDTRIG_SOUND* find_Sound(const char* name, _SNDTRIG_BANK* bank) {
  if (!bank || !name || !bank->sounds) return nullptr;
  for (uint32_t i = 0; i < bank->header[2]; ++i) {
    _SNDTRIG_SOUND* s = &bank->sounds[i];
    // Names match by case, and the first of two equal names wins.
    if (s->size && std::strcmp(s->name, name) == 0) return s;
  }
  return nullptr;
}

// Leaves the file open for snd_LoadBankSound; a caller that gets true must call file_CloseEx.
bool open_Bank(const _SNDTRIG_BANK* bank) { return file_OpenEx(bank->name) > 0; }

}  // namespace

int32_t snd_LoadTriggerBank(const char* name, _SNDTRIG_BANK* bank) {
  if (!bank) return 0;
  // Clears the record without freeing what it points to, so a loaded bank has to go through
  // snd_FreeTriggerBank first.
  std::memset(bank, 0, sizeof *bank);
  if (!name || std::strlen(name) >= sizeof bank->name) return 0;
  auto* image = static_cast<uint8_t*>(file_LoadFileEx(name));
  if (!image) return 0;
  uint32_t size = static_cast<uint32_t>(file_State.last_loaded_size);
  std::strcpy(bank->name, name);
  bool ok = read_Bank(bank, image, size);
  mem_Free(image);
  if (!ok) {
    // No sample is loaded yet, so neither the lock nor silencing is needed here.
    free_Blocks(bank);
    std::memset(bank, 0, sizeof *bank);
    return 0;
  }
  registry_Add(bank);
  snd_SetEndRoutine(snd_BankEndRoutine);
  return 1;
}

// A record already freed, or only zeroed, has null block pointers, so another call finds no blocks
// to free. The counts stay in the header, which is why other methods test sounds before using
// header[2].
void snd_FreeTriggerBank(_SNDTRIG_BANK* bank) {
  if (!bank) return;
  int32_t slot = registry_Slot(bank);
  if (slot) g_registry.banks[slot] = nullptr;  // end messages still on their way are dropped
  // Held across silencing and freeing together, so that no mix call can run between the two.
  snd_LockMixer();
  if (bank->sounds)
    for (uint32_t i = 0; i < bank->header[2]; ++i) {
      const _SNDTRIG_SOUND& s = bank->sounds[i];
      if (s.loaded) snd_SilenceMemory(s.sample, static_cast<uint32_t>(sizeof(SND_SAMP)) + s.sample->length, 1);
    }
  free_Blocks(bank);
  snd_UnlockMixer();
  snd_SetEndRoutine(nullptr);
}

// Loading zeroes the record, so this limit and the minimum volume have to be set after each load.
void snd_SetSampleVoiceLimit(uint32_t limit, _SNDTRIG_BANK* bank) {
  if (bank) bank->voice_limit = limit;
}

void snd_SetMinimumVolume(uint32_t volume, _SNDTRIG_BANK* bank) {
  if (bank) bank->min_volume = volume;
}

// Needs the bank's file open, as open_Bank leaves it. A sound already loaded keeps its sample and
// its kind of memory, so a tracked play does not make a resident sample temporary. After a failure
// loaded stays 0 and a later call tries again.
void snd_LoadBankSound(_SNDTRIG_BANK* bank, _SNDTRIG_SOUND* sound, int32_t tracked) {
  if (sound->loaded || !sound->size) return;
  void* block = tracked ? mem_TempAlloc(sound->size) : mem_Alloc(sound->size, 8, 0, "SNDTRIG SOUND");
  if (!block) return;
  SND_SAMP* sample = nullptr;
  if (file_SeekEx(static_cast<int32_t>(sound->offset), 0) >= 0 &&
      file_ReadEx(block, static_cast<int32_t>(sound->size)) == static_cast<int32_t>(sound->size))
    sample = snd_ConvertSample(block, sound->size);
  // A failed seek, a short read and a failed conversion all end here, and the block returns to the
  // allocator it came from.
  if (!sample) {
    if (tracked)
      mem_TempFree(block);
    else
      mem_Free(block);
    return;
  }
  (void)bank;
  sound->sample = sample;
  sound->loaded = 1;
  sound->temporary = tracked ? 1 : 0;
}

int32_t snd_MarkForPreload(const char* name, _SNDTRIG_BANK* bank) {
  _SNDTRIG_SOUND* s = find_Sound(name, bank);
  if (!s) return 0;
  s->preload = 1;
  return 1;
}

// Opens the file once for all marked sounds. The count includes those already loaded or failing to
// load, and the marks stay set for a later call.
int32_t snd_PreloadMarked(_SNDTRIG_BANK* bank) {
  if (!bank || !bank->sounds) return 0;
  int32_t marked = 0;
  bool open = open_Bank(bank);
  for (uint32_t i = 0; i < bank->header[2]; ++i) {
    _SNDTRIG_SOUND* s = &bank->sounds[i];
    if (!s->preload) continue;
    marked++;
    if (open) snd_LoadBankSound(bank, s, 0);
  }
  if (open) file_CloseEx();
  return marked;
}

SND_SAMP* snd_GetSampleByName(const char* name, _SNDTRIG_BANK* bank) {
  _SNDTRIG_SOUND* s = find_Sound(name, bank);
  if (!s) return nullptr;
  if (!s->loaded && open_Bank(bank)) {
    snd_LoadBankSound(bank, s, 0);
    file_CloseEx();
  }
  return s->loaded ? s->sample : nullptr;
}

// Slot 1, generation 5 and index 3 give 0x10050003. The highest slot, 7, gives 0x70000000, which
// leaves the top bit clear; 0 means the bank has no slot.
uint32_t snd_TrackToken(const _SNDTRIG_BANK* bank, const _SNDTRIG_SOUND* sound) {
  uint32_t slot = static_cast<uint32_t>(registry_Slot(bank));
  if (!slot) return 0;
  uint32_t index = static_cast<uint32_t>(sound - bank->sounds);
  return slot << 28 | (bank->generation & 0xFFF) << 16 | (index & 0xFFFF);
}

void snd_OnSoundEnded(intptr_t value) {
  uint32_t token = static_cast<uint32_t>(value);
  g_end_last = token;
  g_end_count.fetch_add(1);
  uint32_t slot = token >> 28 & 7, generation = token >> 16 & 0xFFF, index = token & 0xFFFF;
  if (token & 0x80000000u || !slot) return;
  _SNDTRIG_BANK* bank = g_registry.banks[slot];
  // A freed bank has left its slot and a reloaded one has another generation, so a late message
  // stops here before its index is used.
  if (!bank || bank->generation != generation || !bank->sounds || index >= bank->header[2]) return;
  _SNDTRIG_SOUND* sound = &bank->sounds[index];
  if (!sound->loaded) return;
  // While other voices use the sample, neither the release nor the completion may happen. If two
  // ends wait together both see 0 voices: the first does the work, and the second finds the sound
  // unloaded or its completion cleared.
  if (snd_CountSampleVoices(sound->sample) != 0) return;
  // Only a sample the tracked path loaded goes back; a resident one stays.
  if (sound->temporary) release_Sample(sound);
  if (sound->completion) {
    void (*routine)(uint32_t) = sound->completion;
    // Cleared before the call, so it runs once and a completion set from inside the routine is not
    // wiped afterwards.
    sound->completion = nullptr;
    routine(sound->completion_argument);
  }
}

int32_t snd_EndOfSoundCount() { return g_end_count.load(); }
uint32_t snd_LastEndOfSound() { return g_end_last.load(); }
