// The CD-audio music player: a track of the drive played whole, its end foreseen on the real-time
// clock and the track played again by the repeat pump. Nothing in the game opens the drive.
#pragma once
#include <cstdint>

// Opens the drive (the folder "CDAUDIO" of the installation) and enables CD music: 1, or 0 when
// there is no drive. The close stops a track and disables it.
int32_t snd_CdOpen();
void snd_CdClose();
// 1 with the track's length in minutes, seconds and frames of 1/75 s; 0 when disabled or missing.
int32_t snd_CdTrackLength(int32_t track, int32_t* minutes, int32_t* seconds, int32_t* frames);
// Plays the track (a playing one stopped first) and keeps the repeat value; its end is foreseen
// after frames + frames / 2 + (seconds + 60 x minutes + 1) x 120 ticks. 1, or 0 when it cannot.
int32_t snd_CdPlay(int32_t track, int32_t repeat);
// Stops the track: not playing, not paused.
void snd_CdStop();
// The routine the repeat pump calls before playing a track again (null: none).
void snd_CdSetEndRoutine(void (*routine)());

struct SND_CD_STATUS {
  int32_t enabled;
  int32_t playing;
  int32_t paused;
  int32_t track;
  int32_t repeat;
  uint64_t duration;  // ticks of the 120 Hz real-time clock
  uint64_t end_time;
};
SND_CD_STATUS snd_CdStatus();
