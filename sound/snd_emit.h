// 3-D sound emitters: up to 1024 looping positional sounds sharing a few reserved mixer
// channels, given to the loudest on every fourth update.
#pragma once
#include <cstdint>

#include "sound/snd_samp.h"

constexpr uint32_t SND_MAX_EMITTERS = 1024;
constexpr int32_t SND_MAX_EMITTER_VOICES = 32;

struct _EMITTER {
  uint32_t handle;
  uint32_t owner_value;    // handed to the start routine
  const SND_SAMP* sample;  // none = never heard
  int32_t position[3];     // x, y (up), z; world units, wrapping
  int32_t velocity[3];     // world units per update
  int32_t range;
  int32_t rate;   // 16.16
  uint8_t flags;  // bit 0 moves; bit 2 Doppler; bit 3 start routine; bit 5 muted
  uint8_t volume;
  uint8_t max_volume;
  int32_t distance;  // at the last assignment pass
  int32_t current_pitch;
  uint8_t current_volume;
  uint8_t current_pan;
};

struct _EMITTER_REQUEST {
  uint32_t handle;
  int32_t position[3];
  int32_t velocity[3];
  const SND_SAMP* sample;
  int32_t range;
  uint32_t owner_value;
  int32_t rate;
  uint8_t flags;
  uint8_t volume;
  uint8_t max_volume;
  uint8_t mask;  // bit 0 position, 1 velocity, 2 sample, 3 range, 4 rate, 5 volume, 6 maximum volume, 7 flags
};

// The game's routines: a volume factor for a distance (above 255 counts as 255), a pan angle
// (low 8 bits) for an offset from the listener and a distance, and the start of a voice.
typedef int32_t (*SND_EMITTER_VOLUME)(int32_t distance, const _EMITTER* emitter);
typedef int32_t (*SND_EMITTER_PAN)(int32_t dx, int32_t dy, int32_t dz, int32_t distance);
typedef void (*SND_EMITTER_START)(int32_t reason, uint32_t owner_value, uint32_t handle);

// Null routines select the defaults. Neither stops voices nor reserves channels.
void snd_InitEmitters(int32_t first_channel, int32_t voice_count, SND_EMITTER_VOLUME volume, SND_EMITTER_PAN pan,
                      SND_EMITTER_START start);
// The new emitter's handle (no sample yet), or 0 when the table is full.
uint32_t snd_AddEmitter(uint32_t owner_value, uint8_t flags, int32_t range, const int32_t position[3],
                        const int32_t velocity[3]);
// Each answers the handle, or 0 when it is not found.
uint32_t snd_SetEmitter(uint32_t handle, const SND_SAMP* sample, int32_t rate, uint8_t volume, uint8_t max_volume,
                        const int32_t position[3], const int32_t velocity[3]);
uint32_t snd_UpdateEmitter(const _EMITTER_REQUEST* request);
uint32_t snd_SetEmitterMotion(uint32_t handle, const int32_t position[3], const int32_t velocity[3]);
uint32_t snd_RemoveEmitter(uint32_t handle);
// Once per client update; velocity null: the listener's move since the last update.
void snd_UpdateEmitters(const int32_t listener_position[3], const int32_t listener_velocity[3]);

// Read back by the tests and the debug views.
int32_t snd_EmitterCount();
const _EMITTER* snd_EmitterAt(int32_t index);
uint32_t snd_VoiceSlot(int32_t slot);
int32_t snd_DopplerPitch(_EMITTER* emitter);
