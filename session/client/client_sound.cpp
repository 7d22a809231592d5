// The client's 3-D sound: the two cockpit emitters with their tones and the engine emitters of objects.
#include <cstdint>

#include "flight/model/level_sounds.h"
#include "flight/model/player.h"
#include "graphics/fcam.h"
#include "graphics/frame.h"
#include "graphics/viewcam.h"
#include "session/client.h"
#include "session/client/client_update.h"
#include "shell/fix.h"
#include "shell/rnd.h"
#include "shell/settings.h"
#include "sound/snd_emit.h"
#include "sound/snd_samp.h"
#include "world/dcb.h"

namespace {

// The cockpit's two emitters: tone A (threats) and tone B (the seeker); set by client_InitEmitters.
uint32_t g_tones[2];

// The emitters play on channels 6 to 11, which client_InitEmitters reserves for them.
constexpr int32_t kFirstVoice = 6;
constexpr int32_t kVoices = 6;
constexpr int32_t kEngineRange = 24320 * 4096;  // 24,320 ft
constexpr int32_t kFarAway = 96000 * 4096;
constexpr uint32_t kCockpitView = 0x100;
constexpr uint8_t kDoppler = 0x04;
constexpr uint8_t kMuted = 0x20;
constexpr uint8_t kToneFlag = 0x80;

int32_t distance_volume(int32_t distance, const _EMITTER*) {
  return view_SoundVolumeByDistance(static_cast<uint32_t>(distance));
}
int32_t pan(int32_t dx, int32_t dy, int32_t dz, int32_t distance) {
  return view_SoundPanFromCamera(dx, dy, dz, static_cast<uint32_t>(distance));
}

// Updates one cockpit tone. A null sample mutes it but keeps the emitter, and the level is held
// within a byte: 300 becomes 255 and -5 becomes 0.
void set_tone(uint32_t handle, SND_SAMP* sample, int32_t level, const int32_t position[3]) {
  if (!handle) return;
  _EMITTER_REQUEST r{};
  r.handle = handle;
  for (int32_t i = 0; i < 3; ++i) r.position[i] = position[i];
  r.sample = sample;
  r.volume = static_cast<uint8_t>(level < 0 ? 0 : (level > 255 ? 255 : level));
  r.max_volume = r.volume;
  r.flags = sample ? kToneFlag : static_cast<uint8_t>(kToneFlag | kMuted);
  r.mask = 0x01 | 0x04 | 0x20 | 0x40 | 0x80;
  snd_UpdateEmitter(&r);
}

}  // namespace

// Must run before tones or engine emitters are used. It replaces the tone handles, and handles
// held elsewhere have to be forgotten by their owners, as client_StartSession does for the
// replicas.
void client_InitEmitters() {
  snd_InitEmitters(kFirstVoice, kVoices, distance_volume, pan, nullptr);
  for (int32_t channel = kFirstVoice; channel < kFirstVoice + kVoices; ++channel) snd_ReserveChannel(channel, 1);
  int32_t zero[3] = {0, 0, 0};
  for (uint32_t& tone : g_tones) tone = snd_AddEmitter(0, kToneFlag, 0, zero, zero);
}

// Returns 0 when there is no object or no free emitter; the caller keeps the handle.
uint32_t client_CreateEngineEmitter(const DCB* object) {
  const _CLIENT_DCB* o = dcb_Long(object);
  if (!o) return 0;
  int32_t position[3] = {o->position.x, o->position.y, o->position.z};
  int32_t velocity[3] = {o->displacement.x, o->displacement.y, o->displacement.z};
  uint32_t handle = snd_AddEmitter(0, kDoppler, kEngineRange, position, velocity);
  if (!handle) return 0;
  // A small random offset around 0x10000 keeps several engines from sounding exactly alike. A draw
  // of 127 gives 0x10000 itself.
  int32_t pitch = 0x10000 - 0x7f + rnd_Range(0, 0xff);
  snd_SetEmitter(handle, level_EngineSounds[LEVEL_SND_DRY_OUTSIDE], pitch, 255, 255, position, velocity);
  return handle;
}

// Meant to be called again and again as the object moves. A zero handle or a missing object is
// ignored.
void client_MoveEngineEmitter(uint32_t handle, const DCB* object) {
  const _CLIENT_DCB* o = dcb_Long(object);
  if (!handle || !o) return;
  // Six metres ahead along the heading (the forward row of the float frame).
  _FFRAME frame;
  fcam_ObjectToFloatFrame(&o->position, &o->attitude, &frame);
  const _FVEC& forward = frame.orientation.row[2];
  frame.position.x += 6.0f * forward.x;
  frame.position.y += 6.0f * forward.y;
  frame.position.z += 6.0f * forward.z;
  _FIX_VECTOR ahead;
  // The offset was added in metres, so the result goes back to fixed-point units for the request.
  fcam_MetresToPosition3(&frame.position, &ahead);
  _EMITTER_REQUEST r{};
  r.handle = handle;
  r.position[0] = ahead.x;
  r.position[1] = ahead.y;
  r.position[2] = ahead.z;
  r.velocity[0] = o->displacement.x;
  r.velocity[1] = o->displacement.y;
  r.velocity[2] = o->displacement.z;
  // With its engine off the object is muted, but its emitter still moves along and is in the right
  // place when the engine flag returns.
  r.flags = (o->flags & DCB_FLAG_ENGINE) ? kDoppler : static_cast<uint8_t>(kDoppler | kMuted);
  r.mask = 0x01 | 0x02 | 0x80;
  snd_UpdateEmitter(&r);
}

// Works on every fourth frame and sets both tones anew each time.
void client_UpdateCockpitTones() {
  if (Client.frame & 3) return;
  int32_t at[3];
  // In the cockpit the tones sit at the camera. In other views they are moved 96,000 ft away along
  // each axis, with sums that wrap at the edge of the range.
  if (view_Flags & kCockpitView) {
    at[0] = view_CameraPosition.x, at[1] = view_CameraPosition.y, at[2] = view_CameraPosition.z;
  } else {
    at[0] = fix_WrapAdd(view_CameraPosition.x, kFarAway);
    at[1] = fix_WrapAdd(view_CameraPosition.y, kFarAway);
    at[2] = fix_WrapAdd(view_CameraPosition.z, kFarAway);
  }
  // Full alert volume gives a scale of 1 and a level of 33; a setting of 128 gives 16.
  float scale = static_cast<float>(settings_Current.alert_volume) / 255.0f;
  SND_SAMP* a = nullptr;
  // Without a living player aircraft the sample stays null, which silences the warning. The
  // missile bits come first: threat bits of 0x05 give the missile tone, not the targeted one.
  if (Player.object && Player.object->hit_points) {
    if (client_State.threat_bits & 0x03)
      a = level_LoopSounds[LEVEL_SND_WARN_MISSILE];
    else if (client_State.threat_bits & 0x04)
      a = level_LoopSounds[LEVEL_SND_WARN_TARGETED];
  }
  set_tone(g_tones[0], a, static_cast<int32_t>(0x21 * scale), at);
  // Tone B follows the player's weapon and its seeker; with no weapon selected it is silent.
  set_tone(g_tones[1], nullptr, 0, at);
}
