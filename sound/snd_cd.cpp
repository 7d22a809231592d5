// The CD-audio music player over the platform's drive, and the repeat pump the message pumps run.
#include "sound/snd_cd.h"

#include "platform/plat_cdaudio.h"
#include "shell/clock.h"
#include "sound/snd.h"

namespace {

// Plays tracks on the platform's drive and foresees each end from the track's length instead of
// asking the drive. A successful open comes first, since length and play test the enabled flag it
// sets. Play records the track, its repeat value and its end time, which the pump compares with
// the clock to play the track again.
struct CdPlayer {
  int32_t enabled = 0;
  int32_t playing = 0;
  int32_t paused = 0;
  int32_t track = 0;
  int32_t repeat = 0;
  uint64_t duration = 0;
  uint64_t end_time = 0;
  void (*end_routine)() = nullptr;
};
CdPlayer g_cd;

uint64_t now() { return app_RealTimeClock.load() >> 32; }

}  // namespace

int32_t snd_CdOpen() {
  if (plat_CdOpen("CDAUDIO") != 0) return 0;
  g_cd.enabled = 1;
  return 1;
}

void snd_CdClose() {
  snd_CdStop();
  plat_CdClose();
  // The reset drops the end routine too, so it has to be set again after a close.
  g_cd = CdPlayer{};
}

int32_t snd_CdTrackLength(int32_t track, int32_t* minutes, int32_t* seconds, int32_t* frames) {
  if (!g_cd.enabled) return 0;
  int32_t m = 0, s = 0, f = 0;
  if (plat_CdTrackLength(track, &m, &s, &f) != 0) return 0;
  if (minutes) *minutes = m;
  if (seconds) *seconds = s;
  if (frames) *frames = f;
  return 1;
}

int32_t snd_CdPlay(int32_t track, int32_t repeat) {
  if (!g_cd.enabled) return 0;
  if (g_cd.playing) snd_CdStop();
  int32_t m = 0, s = 0, f = 0;
  if (!snd_CdTrackLength(track, &m, &s, &f)) return 0;
  if (plat_CdPlay(track) != 0) return 0;
  g_cd.playing = 1;
  g_cd.paused = 0;
  g_cd.track = track;
  // At 3/2 a frame the count falls short of the exact 1.6 ticks by less than 8, which the added
  // second covers: 0:02:30 gives 45 + 3 x 120 = 405.
  g_cd.duration = static_cast<uint64_t>(f + f / 2) + static_cast<uint64_t>(s + 60 * m + 1) * 120;
  g_cd.end_time = now() + g_cd.duration;
  g_cd.repeat = repeat;
  return 1;
}

void snd_CdStop() {
  plat_CdStop();
  g_cd.playing = 0;
  g_cd.paused = 0;
}

void snd_CdSetEndRoutine(void (*routine)()) { g_cd.end_routine = routine; }

void snd_CdAudioPump() {
  if (!g_cd.repeat || !g_cd.playing || g_cd.paused || now() <= g_cd.end_time) return;
  if (g_cd.end_routine) g_cd.end_routine();
  snd_CdPlay(g_cd.track, g_cd.repeat);
}

SND_CD_STATUS snd_CdStatus() {
  return {g_cd.enabled, g_cd.playing, g_cd.paused, g_cd.track, g_cd.repeat, g_cd.duration, g_cd.end_time};
}
