// The CD-audio device: the folder "CDAUDIO" of the installation, one 16-bit stereo 44100 Hz WAV a
// track ("TRACK02.WAV" is track 2), played from start to end through the sound output.
#pragma once
#include <cstdint>

// Opens the drive in the folder (resolved as every file name is); -1 when it is not there.
int32_t plat_CdOpen(const char* folder);
void plat_CdClose();
// A track's length in minutes, seconds and frames of 1/75 s, from the size of its file; -1 when
// the drive is closed or the track is missing or not a disc's format.
int32_t plat_CdTrackLength(int32_t track, int32_t* minutes, int32_t* seconds, int32_t* frames);
// Plays the track from its start to its end (then silence); -1 when it cannot.
int32_t plat_CdPlay(int32_t track);
void plat_CdStop();
// 1 while a track sounds.
int32_t plat_CdPlaying();
