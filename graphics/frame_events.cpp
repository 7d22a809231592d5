// Sound-end events: the end routine of the game's sound banks, which hands speech markers to
// the mission triggers through the window thread and every other value to the sound module.
#include "graphics/frame.h"
#include "graphics/frame_hooks.h"
#include "sound/snd_end.h"

int32_t frame_ExternalEventCode = 0;

void frame_InstallSoundEventHook() { snd_BankEndRoutine = frame_SoundEventSink; }

// Runs on the mixer's thread: it only posts.
void frame_SoundEventSink(uint32_t value, const void*) {
  if (value & 0x80000000u) {
    if (value != 0xFFFFFFFFu && frame_Hooks.post_external_event)
      frame_Hooks.post_external_event(static_cast<int32_t>(value & 0x7FFFFFFFu));
    return;
  }
  snd_PostEndOfSound(value);
}

void frame_PostExternalEvent() {
  uint16_t id = static_cast<uint16_t>(frame_ExternalEventCode & 0xFFFF);
  if (frame_Hooks.post_mission_event) frame_Hooks.post_mission_event(5, id, 0, 0);
}
