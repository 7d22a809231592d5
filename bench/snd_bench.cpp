// One refill of the sound mixer (2205 frames with sixteen busy channels and the stream), and
// 100 ms of the music devices (the synthesiser playing the demo's theme, the CD drive's copy of a
// track), each beside the 100 ms between refills.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/plat_audio.h"
#include "platform/plat_cdaudio.h"
#include "sound/snd.h"
#include "sound/snd_cd.h"
#include "sound/snd_midi.h"
#include "sound/snd_mix.h"
#include "sound/snd_samp.h"
#include "sound/snd_stream.h"
#include "tools/content_audio.h"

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

// The synthesiser's render of 100 ms of "ZPHTHEME.MID" (its events and the sound), as the sound
// output asks for it, started again when the song has played out.
void BM_MidiRender(benchmark::State& state) {
  plat_AudioSelectHandDriven(true);
  snd_Init(0);
  snd_MidiInit();
  snd_MidiSetDevice(-1);
  std::vector<uint8_t> song = content_MidiTheme();
  snd_MidiLoadImage(song.data(), static_cast<uint32_t>(song.size()));
  snd_MidiPlay();
  for (auto _ : state) {
    if (snd_MidiStatus().state != MIDI_PLAYING) {
      state.PauseTiming();
      snd_MidiPlay();
      state.ResumeTiming();
    }
    plat_AudioHandAdvance(2205 * 4);
  }
  state.counters["period_us"] = 100000;
  snd_MidiShutdown();
  snd_Shutdown();
  plat_AudioSelectHandDriven(false);
}
BENCHMARK(BM_MidiRender)->Name("mix/midi_theme_100ms")->Unit(benchmark::kMicrosecond);

// The CD drive's copy of 100 ms of a track (read from its file at 44100 Hz, every second frame
// kept), played again from its start when it has ended.
void BM_CdCopy(benchmark::State& state) {
  std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "zph-bench-cd";
  std::filesystem::create_directories(folder / "CDAUDIO");
  std::vector<uint8_t> track = content_CdTrack(2);
  std::ofstream(folder / "CDAUDIO" / "TRACK02.WAV", std::ios::binary)
      .write(reinterpret_cast<const char*>(track.data()), static_cast<std::streamsize>(track.size()));
  std::filesystem::current_path(folder);
  plat_AudioSelectHandDriven(true);
  snd_Init(0);
  snd_CdOpen();
  snd_CdPlay(2, 0);
  for (auto _ : state) {
    if (!plat_CdPlaying()) {
      state.PauseTiming();
      snd_CdPlay(2, 0);
      state.ResumeTiming();
    }
    plat_AudioHandAdvance(2205 * 4);
  }
  state.counters["period_us"] = 100000;
  snd_CdClose();
  snd_Shutdown();
  plat_AudioSelectHandDriven(false);
  std::filesystem::current_path(back);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CdCopy)->Name("mix/cd_track_100ms")->Unit(benchmark::kMicrosecond);

}  // namespace
