// The WAV writer: header fields little-endian, samples clamped to the file's depth.
#include "tools/wav_writer.h"

#include <cmath>
#include <fstream>

namespace {

// The casts drop the bits above each byte, so bits 16 and up of v are ignored: 0x12345 appends 45
// 23 (hex).
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void put_text(std::vector<uint8_t>& out, const char* four) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(four[i]));
}

// Both builders clamp before narrowing to int16_t, as a plain cast would turn 32768 into -32768, a
// loud click.
int32_t clamp16(int32_t v) { return v > 32767 ? 32767 : (v < -32768 ? -32768 : v); }

}  // namespace

WAVW_SOUND wavw_Tone(uint32_t rate, int32_t bits, uint32_t frames, double frequency, int32_t amplitude) {
  WAVW_SOUND sound{rate, bits, {}};
  sound.samples.resize(frames);
  const double pi = 3.14159265358979323846;
  // The phase is worked out from i each time instead of being summed, so rounding errors do not
  // pile up over a long tone.
  for (uint32_t i = 0; i < frames; ++i)
    sound.samples[i] = static_cast<int32_t>(std::lround(amplitude * std::sin(2.0 * pi * frequency * i / rate)));
  return sound;
}

WAVW_SOUND wavw_Noise(uint32_t rate, int32_t bits, uint32_t frames, int32_t amplitude, uint32_t seed) {
  WAVW_SOUND sound{rate, bits, {}};
  sound.samples.resize(frames);
  // Xorshift can never leave a state of 0, so seed 0 is replaced by 1 and gives the same noise as
  // seed 1.
  uint32_t state = seed ? seed : 1;
  for (uint32_t i = 0; i < frames; ++i) {
    // A 32-bit xorshift: cheap, and the same on every machine.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The low 16 bits are shifted to -32768..32767, then scaled in 64 bits: with amplitude 1000,
    // 16384 gives 500 and -32768 gives -1000.
    int64_t unit = static_cast<int64_t>(state % 65536) - 32768;
    sound.samples[i] = static_cast<int32_t>(unit * amplitude / 32768);
  }
  return sound;
}

std::vector<uint8_t> wavw_Build(const WAVW_SOUND& sound) {
  // Any depth other than 16 is written as 8-bit.
  const bool wide = sound.bits == 16;
  const uint32_t bytes_per_sample = wide ? 2 : 1;
  const uint32_t data_bytes = static_cast<uint32_t>(sound.samples.size()) * bytes_per_sample;
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  put_text(out, "RIFF");
  // The RIFF size leaves out its own field and the tag before it, hence 44 - 8 = 36: three 16-bit
  // samples give 6 data bytes, 42 here and a file of 50.
  put32(out, 36 + data_bytes);
  put_text(out, "WAVE");
  put_text(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, sound.rate);
  put32(out, sound.rate * bytes_per_sample);
  put16(out, bytes_per_sample);
  put16(out, wide ? 16 : 8);
  put_text(out, "data");
  put32(out, data_bytes);
  for (int32_t s : sound.samples) {
    // Clamping also keeps the 8-bit result within a byte: -32768 becomes 0, 0 becomes 128 and
    // 32767 becomes 255.
    int32_t v = clamp16(s);
    if (wide)
      put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    else
      out.push_back(static_cast<uint8_t>((v >> 8) + 128));
  }
  return out;
}

bool wavw_Write(const std::string& path, const WAVW_SOUND& sound, std::string* error) {
  std::vector<uint8_t> bytes = wavw_Build(sound);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open skips the write and is caught by this same test.
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

std::vector<uint8_t> wavw_BuildCdTrack(const std::vector<int32_t>& left_right) {
  // The size counts single values, not left and right pairs: one pair is two values and 4 bytes.
  const uint32_t data_bytes = static_cast<uint32_t>(left_right.size()) * 2;
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  put_text(out, "RIFF");
  put32(out, 36 + data_bytes);
  put_text(out, "WAVE");
  put_text(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 2);  // stereo
  put32(out, 44100);
  put32(out, 44100 * 4);
  put16(out, 4);
  put16(out, 16);
  put_text(out, "data");
  put32(out, data_bytes);
  for (int32_t s : left_right) put16(out, static_cast<uint16_t>(static_cast<int16_t>(clamp16(s))));
  return out;
}
