// The mixer on a thread of its own against the game thread's plays, changes, stops, stop-alls,
// stream buffers and resets, and the MIDI output's thread against the players: run under
// ThreadSanitizer (ZPH_TSAN) they must find no race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/plat_midi.h"
#include "shell/clock.h"
#include "sound/snd_cd.h"
#include "sound/snd_midi.h"
#include "sound/snd_stream.h"
#include "sound/snd_testkit.h"
#include "tools/midi_writer.h"
#include "tools/wav_writer.h"

#if defined(__SANITIZE_THREAD__)
// The synthesiser's OpenMP runtime is not built with the thread checker, which then takes the
// runtime's own bookkeeping between its threads for races.
extern "C" const char* __tsan_default_suppressions() { return "race:libgomp.so\n"; }
#endif

namespace {

std::atomic<int32_t> g_ends{0};
void count_end(uint32_t, const void*) { g_ends.fetch_add(1, std::memory_order_relaxed); }

TEST(MixerThreads, GameSideRequestsAgainstAMixingThread) {
  sndtest_Open(0);
  ASSERT_EQ(snd_SoundOn.load(), 1);
  snd_SetEndRoutine(count_end);
  std::vector<uint8_t> short_one = sndtest_Sample(sndtest_Ramp(40));
  std::vector<uint8_t> long_one = sndtest_Sample(sndtest_Ramp(900));
  std::vector<uint8_t> stream(256, 140);

  std::atomic<bool> done{false};
  std::atomic<int64_t> mixed{0};
  std::thread mixer([&] {
    std::vector<uint8_t> out(64 * 4);
    while (!done.load()) {
      snd_Mix(out.data(), 64);
      mixed.fetch_add(64);
    }
  });

  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  std::vector<uint32_t> handles;
  for (int32_t i = 0; i < 6000; ++i) {
    const SND_SAMP* s = sndtest_Samp(next() & 1 ? short_one : long_one);
    switch (next() % 12) {
      case 0:
      case 1: handles.push_back(snd_PlaySampleTracked(s, static_cast<int32_t>(next() & 255), 200, 0, 9)); break;
      case 2: handles.push_back(snd_PlaySampleOnChannel(static_cast<int32_t>(next() % 16), s, 0, 100, 40000)); break;
      case 3: handles.push_back(snd_PlayLoopOnChannel(static_cast<int32_t>(next() % 16), s, 64, 90, 0)); break;
      case 4:
        if (!handles.empty()) snd_StopVoice(handles[next() % handles.size()]);
        break;
      case 5:
        if (!handles.empty()) snd_SetVoice(handles[next() % handles.size()], -1, static_cast<int32_t>(next() & 255), 0);
        break;
      case 6: snd_QueueStreamBuffer(stream.data(), static_cast<uint32_t>(stream.size()), next() & 3, 0); break;
      case 7:
        if (next() % 8 == 0) snd_ResetStream();
        break;
      case 8:
        if (next() % 16 == 0) snd_StopAll();
        break;
      case 9: snd_SetMusicVolume(static_cast<int32_t>(next() & 255)); break;
      case 10:
        snd_CountSampleVoices(s);
        snd_FindVoice(handles.empty() ? 1 : handles.back());
        break;
      default: snd_StopLoopVoice(static_cast<int32_t>(next() % 16)); break;
    }
    EXPECT_LE(snd_StreamQueued(), 14);
    if (i % 500 == 0) snd_SetEcho(static_cast<int32_t>(next() % 4));
    // Every 64 requests the game side waits for the mixer to finish one more call, so that the
    // two sides interleave however the machine schedules them.
    if (i % 64 == 0) {
      int64_t seen = mixed.load();
      while (mixed.load() == seen) std::this_thread::yield();
    }
  }
  done = true;
  mixer.join();
  EXPECT_GT(mixed.load(), 0);
  snd_StopAll();
  std::vector<uint8_t> out = sndtest_Mix(2000);
  EXPECT_EQ(snd_CountSampleVoices(sndtest_Samp(short_one)) + snd_CountSampleVoices(sndtest_Samp(long_one)), 0);
  snd_Shutdown();
}

}  // namespace

namespace {

// The MIDI output rendered on a thread of its own (its done routine refilling there) against the
// game thread's plays, stops, pauses, resumes and watchdog passes, and the CD drive beside it.
TEST(MidiThreads, TheOutputsThreadAgainstPlayStopAndTheWatchdog) {
  sndtest_Open(0);
  TestFolder folder;
  plat_MidiClearTestOutputs();
  plat_MidiAddTestOutput("threads", PLAT_MOD_MIDIPORT);
  snd_MidiShutdown();
  snd_MidiInit();
  snd_MidiSetDevice(1);
  snd_MidiSetLoop(1);
  MIDW_TRACK t{midw_Tempo(0, 2000)};
  for (int32_t i = 0; i < 800; ++i) {
    t.push_back(midw_NoteOn(1, i % 16, 40 + i % 40, 90));
    t.push_back(midw_NoteOff(0, i % 16, 40 + i % 40));
  }
  std::vector<uint8_t> song = midw_Build(0, 96, {t}, true);
  ASSERT_EQ(snd_MidiLoadImage(song.data(), static_cast<uint32_t>(song.size())), 0);
  std::vector<int32_t> lr(44100 * 2, 500);
  testkit_WriteFile("CDAUDIO/TRACK02.WAV", wavw_BuildCdTrack(lr));
  ASSERT_EQ(snd_CdOpen(), 1);

  std::atomic<bool> done{false};
  std::atomic<int64_t> rendered{0};
  std::thread output([&] {
    while (!done.load()) {
      plat_AudioHandAdvance(256 * 4);
      rendered.fetch_add(256);
    }
  });
  uint32_t seed = 777;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int32_t i = 0; i < 3000; ++i) {
    switch (next() % 9) {
      case 0: EXPECT_EQ(snd_MidiPlay(), 0); break;
      case 1: EXPECT_EQ(snd_MidiStop(), 0); break;
      case 2: snd_MidiPause(); break;
      case 3: snd_MidiResume(); break;
      case 4: snd_MidiResumeAll(); break;
      case 5: app_RealTimeClock.fetch_add(static_cast<uint64_t>(next() % 3000) << 32); break;
      case 6: snd_CdPlay(2, 1); break;
      case 7: snd_CdAudioPump(); break;
      default: snd_MidiWatchdog(); break;
    }
    snd_MidiStatus();
    if (i % 32 == 0) {
      int64_t seen = rendered.load();
      while (rendered.load() == seen) std::this_thread::yield();
    }
  }
  done = true;
  output.join();
  EXPECT_EQ(snd_MidiStop(), 0);
  EXPECT_EQ(snd_MidiStatus().queued, 0);
  EXPECT_GT(snd_MidiStatus().buffers_done, 0u);
  snd_MidiShutdown();
  snd_CdClose();
  plat_MidiClearTestOutputs();
  snd_Shutdown();
}

}  // namespace
