// The WAV writer of the content builder: the canonical 44-byte header over mono PCM data,
// 8-bit unsigned or 16-bit signed at any rate, with a tone and a noise generator.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Mono samples as signed values of full scale -32768..32767, whatever the file's depth.
struct WAVW_SOUND {
  uint32_t rate = 22050;
  int32_t bits = 16;  // 16 (signed) or 8 (unsigned, the top byte of each value plus 128)
  std::vector<int32_t> samples;
};

// A sine tone of the frequency (Hz) and peak amplitude (0..32767), frames long.
WAVW_SOUND wavw_Tone(uint32_t rate, int32_t bits, uint32_t frames, double frequency, int32_t amplitude);
// White noise of the peak amplitude from a seed, frames long (the same seed, the same noise).
WAVW_SOUND wavw_Noise(uint32_t rate, int32_t bits, uint32_t frames, int32_t amplitude, uint32_t seed);
// The file's bytes: "RIFF", size, "WAVE", the 16-byte "fmt " chunk (format 1, one channel),
// "data" and its length, then the samples little-endian.
std::vector<uint8_t> wavw_Build(const WAVW_SOUND& sound);
bool wavw_Write(const std::string& path, const WAVW_SOUND& sound, std::string* error);
// A disc's track: 16-bit stereo at 44100 Hz from left and right samples in turn.
std::vector<uint8_t> wavw_BuildCdTrack(const std::vector<int32_t>& left_right);
