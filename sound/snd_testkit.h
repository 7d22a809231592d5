// Test support: the sound device opened on the hand-driven output, samples made from bytes,
// and the sample values a channel contributed read back out of mixed frames.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/plat_audio.h"
#include "platform/plat_window.h"
#include "shell/testkit_files.h"
#include "sound/snd.h"
#include "sound/snd_mix.h"
#include "sound/snd_samp.h"

// Opens the device of the type on the hand-driven output, configured with flags.
inline void sndtest_Open(int32_t type = 0, uint32_t flags = 0) {
  testkit_InitPools();
  plat_Init();
  snd_Shutdown();
  plat_AudioSelectHandDriven(true);
  plat_AudioHandConfigure(flags);
  snd_Init(type);
  snd_SetEndRoutine(nullptr);
}

// A converted sample of the given unsigned 8-bit samples at 22050 Hz.
inline std::vector<uint8_t> sndtest_Sample(const std::vector<uint8_t>& bytes, uint32_t rate_step = 16u << 24) {
  std::vector<uint8_t> block(sizeof(SND_SAMP) + bytes.size());
  SND_SAMP header{SND_SAMP_STAMP, static_cast<uint32_t>(bytes.size()), rate_step, 0, 1, {0, 0}};
  std::memcpy(block.data(), &header, sizeof header);
  if (!bytes.empty()) std::memcpy(block.data() + sizeof header, bytes.data(), bytes.size());
  return block;
}
inline const SND_SAMP* sndtest_Samp(const std::vector<uint8_t>& block) {
  return reinterpret_cast<const SND_SAMP*>(block.data());
}

// Bytes 128 + 0, 128 + 1, ...: the sample value read is the index read.
inline std::vector<uint8_t> sndtest_Ramp(uint32_t length) {
  std::vector<uint8_t> bytes(length);
  for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(128 + (i % 128));
  return bytes;
}

// The 16-bit values of frames, left (side 0) or right (side 1).
inline std::vector<int32_t> sndtest_Side(const uint8_t* frames, uint32_t count, int side) {
  std::vector<int32_t> out(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = frames + i * 4 + side * 2;
    out[i] = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
  }
  return out;
}

// What each frame added beyond a quarter of the frame before, divided by the gain: the sample
// value a single channel of that gain contributed (previous is the frame before the first).
inline std::vector<int32_t> sndtest_Reads(const std::vector<int32_t>& side, int32_t gain, int32_t previous = 0) {
  std::vector<int32_t> reads;
  for (int32_t v : side) {
    reads.push_back((v - (previous >> 2)) / gain);
    previous = v;
  }
  return reads;
}

// Mixes frames and answers them as bytes.
inline std::vector<uint8_t> sndtest_Mix(uint32_t frames) {
  std::vector<uint8_t> out(frames * 4);
  snd_Mix(out.data(), frames);
  return out;
}
