// Sound-trigger banks: the bank's native records, loading and freeing a bank, its sounds by
// name and preloading, the voice limit and minimum volume, and the helpers the players share.
#pragma once
#include <cstdint>

#include "sound/snd_request.h"
#include "sound/snd_samp.h"

// Sizes of the file's records.
constexpr uint32_t SNDTRIG_SOUND_BYTES = 52;
constexpr uint32_t SNDTRIG_TRIGGER_BYTES = 12;
constexpr uint32_t SNDTRIG_SET_BYTES = 80;
constexpr uint32_t SNDTRIG_LAYER_BYTES = 48;
constexpr uint32_t SNDTRIG_MEMBER_BYTES = 28;
constexpr uint32_t SNDTRIG_MAX_LAYERS = 9;
constexpr uint32_t SNDTRIG_MAX_MEMBERS = 8;
constexpr uint32_t SNDTRIG_NAME_BYTES = 24;

// One sound of the bank ("SNDTRIG DATA").
struct _SNDTRIG_SOUND {
  char name[SNDTRIG_NAME_BYTES];  // NUL-terminated
  uint32_t offset;                // of the WAV image in the file
  uint32_t size;                  // 0 = not found by name
  uint8_t spare;
  uint8_t volume;   // 1-255; 0 means 255
  uint8_t preload;  // marked for preloading
  uint8_t loaded;
  SND_SAMP* sample;                       // while loaded
  void (*completion)(uint32_t argument);  // of a tracked play
  uint32_t completion_argument;
  uint8_t temporary;  // the sample lies in temporary memory (loaded by a tracked play)
};

// One trigger ("SNDTRIG TRIGGERS").
struct _SNDTRIG_TRIGGER {
  uint16_t keys[3];
  uint16_t is_set;  // 0 = index names a sound
  uint16_t index;
  uint16_t spare;
};

// One member of a layer ("LAYER MEMBERS").
struct _SNDTRIG_MEMBER {
  uint32_t sound_index;
  _SNDTRIG_SOUND* sound;  // the checked address of that sound
  int32_t pitch_base;     // 16.16
  int32_t pitch_range;    // 16.16
  uint32_t volume;        // with a layer range
  uint32_t max_volume;    // with a layer range
};

// One layer of a set ("SET LAYERS").
struct _SNDTRIG_LAYER {
  uint16_t member_count;  // 0 = never plays
  uint16_t next;          // next member of the sequential choice
  uint32_t range;         // distance attenuation; 0 = none
  uint32_t flags;         // bit 0 request's pan; bits 1-2 condition; bit 4 in turn; bit 5 see the set
  uint32_t member_offsets[SNDTRIG_MAX_MEMBERS];
  _SNDTRIG_MEMBER* members[SNDTRIG_MAX_MEMBERS];  // in the layer's member block
};

// One set ("SNDTRIG SETS").
struct _SNDTRIG_SET {
  int32_t pitch_base;   // 16.16
  int32_t pitch_range;  // 16.16
  uint32_t layer_count;
  uint32_t layer_offsets[SNDTRIG_MAX_LAYERS];
  _SNDTRIG_LAYER* layers[SNDTRIG_MAX_LAYERS];  // in the set's layer block
  uint32_t flags;                              // bit 0: layer bit 5 must equal mask bit 5
  _SNDTRIG_LAYER* layer_block;
  uint8_t complete;  // every block was allocated; an incomplete set never plays
};

// One bank, zeroed before loading.
struct _SNDTRIG_BANK {
  uint32_t header[7];  // size, a word, sound count, trigger count, set directory offset, two words
  _SNDTRIG_SOUND* sounds;
  _SNDTRIG_TRIGGER* triggers;
  uint32_t directory[5];  // size, set count, set records offset, two words
  _SNDTRIG_SET* sets;
  char name[128];        // reopens the file
  uint32_t voice_limit;  // per sample; 0 = none
  uint32_t min_volume;
  uint32_t generation;  // load generation, part of the tokens of tracked plays
};

// 1, or 0 when the file cannot be opened or is not a well-formed bank (the record is then zeroed).
int32_t snd_LoadTriggerBank(const char* name, _SNDTRIG_BANK* bank);
// Stops every voice playing one of the bank's samples, then frees it.
void snd_FreeTriggerBank(_SNDTRIG_BANK* bank);
void snd_SetSampleVoiceLimit(uint32_t limit, _SNDTRIG_BANK* bank);
void snd_SetMinimumVolume(uint32_t volume, _SNDTRIG_BANK* bank);
// 1 when the sound was found and marked.
int32_t snd_MarkForPreload(const char* name, _SNDTRIG_BANK* bank);
// Loads every marked sound; answers the number of marked sounds.
int32_t snd_PreloadMarked(_SNDTRIG_BANK* bank);
// The sound's sample, loading it on first use; null for a null bank, an unknown name or a failed load.
SND_SAMP* snd_GetSampleByName(const char* name, _SNDTRIG_BANK* bank);

// Shared by the players: the random draw, the distance table and attenuation, loading one
// sound (the bank file opened around it), and the token of a tracked play.
int32_t snd_Random(int32_t range);
void snd_SetRandomState(uint32_t state);
// The random draw at its program-start state (a start in a process that ran the game before).
void snd_ResetRandomState();
extern const uint8_t snd_DistanceTable[256];
// The volume at a distance; volume and max_volume above 255 count as 255.
uint32_t snd_DistanceVolume(int32_t distance, uint32_t range, uint32_t volume, uint32_t max_volume);
void snd_LoadBankSound(_SNDTRIG_BANK* bank, _SNDTRIG_SOUND* sound, int32_t tracked);
uint32_t snd_TrackToken(const _SNDTRIG_BANK* bank, const _SNDTRIG_SOUND* sound);
extern uint32_t snd_ConditionMask;

// One voice of the last set played, and the list of them (rebuilt by each set play).
struct SND_SET_VOICE {
  uint32_t handle;
  const SND_SAMP* sample;
  int32_t pitch;
  int32_t volume;
  int32_t pan;
};
const SND_SET_VOICE* snd_SetVoices(int32_t* count);
