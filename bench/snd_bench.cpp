// One refill of the sound mixer (2205 frames with sixteen busy channels and the stream), beside
// the 100 ms between refills.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/plat_audio.h"
#include "sound/snd.h"
#include "sound/snd_mix.h"
#include "sound/snd_samp.h"
#include "sound/snd_stream.h"

namespace {

void BM_MixRefill(benchmark::State& state) {
  plat_AudioSelectHandDriven(true);
  snd_Init(0);
  // A 1.5 s converted sample of changing values on every channel, each as a loop, at
  // different pans and pitches, with a louder one-shot on top.
  const uint32_t length = 33075;
  std::vector<uint8_t> block(sizeof(SND_SAMP) + length);
  SND_SAMP header{SND_SAMP_STAMP, length, 16u << 24, 0, 1, {0, 0}};
  std::memcpy(block.data(), &header, sizeof header);
  for (uint32_t i = 0; i < length; ++i) block[sizeof header + i] = static_cast<uint8_t>((i * 7) ^ (i >> 3));
  const SND_SAMP* sample = reinterpret_cast<const SND_SAMP*>(block.data());
  for (int32_t ch = 0; ch < 16; ++ch) {
    snd_PlayLoopOnChannel(ch, sample, ch * 16, 200, 50000 + 2000 * static_cast<uint32_t>(ch));
    snd_PlaySampleOnChannel(ch, sample, ch * 16, 220, 65536);
  }
  std::vector<uint8_t> stream(14 * 8820);
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i * 13);
  std::vector<uint8_t> out(2205 * 4);
  uint32_t next = 0;
  for (auto _ : state) {
    if (snd_StreamQueued() < 4) {
      state.PauseTiming();
      while (snd_QueueStreamBuffer(stream.data() + next * 8820, 8820, 0, 1)) next = (next + 1) % 14;
      state.ResumeTiming();
    }
    snd_Mix(out.data(), 2205);
    benchmark::DoNotOptimize(out.data());
  }
  // The refill's budget: its period of 100000 us.
  state.counters["period_us"] = 100000;
  snd_Shutdown();
  plat_AudioSelectHandDriven(false);
}
BENCHMARK(BM_MixRefill)->Name("mix/refill_2205_frames_16_channels_stream")->Unit(benchmark::kMicrosecond);

}  // namespace
