// The demo's speech, MIDI song and CD tracks: the voice files of the missions' messages in both
// language variants, "ZPHTHEME.MID", and the folder "CDAUDIO" with tracks 2 and 3.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/midi_writer.h"
#include "tools/wav_writer.h"

// A spoken message: its voice file's name in the E variant (E in fourth place) and its line.
struct CONTENT_VOICE_LINE {
  const char* file;
  const char* text;
};
const std::vector<CONTENT_VOICE_LINE>& content_VoiceLines();
// The file of the other variant: the fourth letter R.
std::string content_VoiceVariant(const char* file);
// Speaks the line with espeak-ng (a fixed voice, rate and pitch) into 22050 Hz mono samples.
bool content_Speak(const char* text, const std::string& scratch_folder, WAVW_SOUND* out, std::string* error);
// The same line through the radio's band: the lows and highs taken off, a little clipped.
WAVW_SOUND content_Radio(const WAVW_SOUND& speech);
// The theme: format 1, a tempo track (two tempo changes and a system-exclusive reset), a melody
// and a bass track with programs, controllers and running status.
std::vector<uint8_t> content_MidiTheme();
// The theme's tempo map, for its tests: (tick, microseconds a quarter), and ticks a quarter.
std::vector<std::pair<uint32_t, uint32_t>> content_MidiThemeTempos();
constexpr uint16_t CONTENT_THEME_DIVISION = 96;
// A disc track of a few seconds from the synthesiser, 16-bit stereo 44100 Hz.
std::vector<uint8_t> content_CdTrack(int32_t track);

// Writes the voice files, the theme and the CD folder into the installation folder.
bool content_WriteAudio(const std::string& folder, std::string* error);
