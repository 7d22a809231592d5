// The MIDI player on the hand-driven device, over an output that logs its events and over the
// synthesiser: play, pause, resume and stop, the chase, the refill, the loop and the watchdog.
#include "sound/snd_midi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_midi.h"
#include "platform/plat_timer.h"
#include "shell/clock.h"
#include "sound/snd_testkit.h"
#include "tools/midi_writer.h"

namespace {

int32_t g_ends = 0;
void count_end() { g_ends++; }

struct Logged {
  uint64_t frame;
  std::string what;
};

// The output's log as lines.
std::vector<Logged> stream_log() {
  std::vector<Logged> out;
  std::istringstream in(plat_MidiStreamLog());
  std::string line;
  while (std::getline(in, line)) {
    size_t blank = line.find(' ');
    out.push_back({std::stoull(line.substr(0, blank)), line.substr(blank + 1)});
  }
  return out;
}

// A song of one track: notes one tick apart at the tempo.
std::vector<uint8_t> notes_song(int32_t notes, uint32_t tempo = 50000) {
  MIDW_TRACK t{midw_Tempo(0, tempo), midw_Program(0, 0, 3)};
  for (int32_t i = 0; i < notes; ++i) {
    t.push_back(midw_NoteOn(1, 0, 40 + i % 40, 90));
    t.push_back(midw_NoteOff(1, 0, 40 + i % 40));
  }
  return midw_Build(1, 96, {t}, true);
}

class MidiPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    sndtest_Open(0);
    plat_MidiClearTestOutputs();
    plat_MidiAddTestOutput("logging port", PLAT_MOD_MIDIPORT);
    snd_MidiShutdown();
    snd_MidiInit();
    snd_MidiEnable(1);
    snd_MidiSetDevice(1);
    snd_MidiSetStart(0);
    snd_MidiSetLoop(0);
    snd_MidiSetEndRoutine(count_end);
    g_ends = 0;
    app_RealTimeClock.store(0);
  }
  void TearDown() override {
    snd_MidiShutdown();
    plat_MidiClearTestOutputs();
    snd_Shutdown();
  }
  void load(const std::vector<uint8_t>& song) {
    ASSERT_EQ(snd_MidiLoadImage(song.data(), static_cast<uint32_t>(song.size())), 0);
  }
  // Plays frames of output (the music renders on these steps).
  void advance(uint32_t frames) {
    while (frames > 0) {
      uint32_t n = frames < 2000 ? frames : 2000;
      plat_AudioHandAdvance(n * 4);
      frames -= n;
    }
  }
};

TEST_F(MidiPlayer, PlayPauseResumeAndStop) {
  EXPECT_EQ(snd_MidiPlay(), -1);  // no song
  load(notes_song(50));
  snd_MidiEnable(0);
  EXPECT_EQ(snd_MidiPlay(), 0);
  EXPECT_EQ(snd_MidiStatus().state, MIDI_CLOSED);
  snd_MidiEnable(1);

  ASSERT_EQ(snd_MidiPlay(), 0);
  SND_MIDI_STATUS s = snd_MidiStatus();
  EXPECT_EQ(s.state, MIDI_PLAYING);
  EXPECT_EQ(s.playing, 1);
  EXPECT_EQ(s.device, 1);
  EXPECT_EQ(s.primes, 1u);
  EXPECT_GE(s.queued, 1);
  EXPECT_EQ(plat_MidiStreamIsOpen(), 1);

  const struct {
    void (*step)();
    int32_t state, pauses;
  } steps[] = {
      {snd_MidiPause, MIDI_PAUSED, 1},   {snd_MidiPause, MIDI_PAUSED, 2},      {snd_MidiResume, MIDI_PAUSED, 1},
      {snd_MidiResume, MIDI_PLAYING, 0}, {snd_MidiResume, MIDI_PLAYING, 0},    {snd_MidiPause, MIDI_PAUSED, 1},
      {snd_MidiPause, MIDI_PAUSED, 2},   {snd_MidiResumeAll, MIDI_PLAYING, 0}, {snd_MidiPause, MIDI_PAUSED, 1},
  };
  for (const auto& step : steps) {
    step.step();
    EXPECT_EQ(snd_MidiStatus().state, step.state);
    EXPECT_EQ(snd_MidiStatus().pause_count, step.pauses);
  }
  // Paused, nothing plays on.
  size_t heard = stream_log().size();
  advance(5000);
  EXPECT_EQ(stream_log().size(), heard);
  // Play from paused: resumed, stopped and primed again.
  ASSERT_EQ(snd_MidiPlay(), 0);
  EXPECT_EQ(snd_MidiStatus().primes, 2u);
  EXPECT_EQ(snd_MidiStatus().pause_count, 0);
  advance(500);
  EXPECT_GT(stream_log().size(), 0u);
  // Play while playing starts it again too.
  ASSERT_EQ(snd_MidiPlay(), 0);
  EXPECT_EQ(snd_MidiStatus().primes, 3u);

  EXPECT_EQ(snd_MidiStop(), 0);
  s = snd_MidiStatus();
  EXPECT_EQ(s.state, MIDI_CLOSED);
  EXPECT_EQ(s.playing, 0);
  EXPECT_EQ(s.queued, 0);
  EXPECT_EQ(plat_MidiStreamIsOpen(), 0);
  EXPECT_EQ(g_ends, 0);  // a stop is no end of the song
  snd_MidiResume();      // nothing plays: nothing to resume
  EXPECT_EQ(snd_MidiStatus().state, MIDI_CLOSED);
  EXPECT_EQ(snd_MidiStop(), 0);
  // A file that is no song leaves the song as it was.
  const uint8_t junk[] = {'M', 'T', 'h', 'x', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
  EXPECT_EQ(snd_MidiLoadImage(junk, sizeof junk), -1);
  EXPECT_EQ(snd_MidiPlay(), 0);
  // After the shutdown the player has no song.
  snd_MidiShutdown();
  EXPECT_EQ(snd_MidiPlay(), -1);
}

TEST_F(MidiPlayer, StartingLaterSendsTheLastTempoProgramsAndControllersFirst) {
  MIDW_TRACK tempo{midw_Tempo(0, 400000), midw_Tempo(100, 600000)};
  MIDW_TRACK music{midw_Program(0, 0, 5),       midw_Control(0, 0, 7, 100), midw_Control(50, 1, 10, 30),
                   midw_Program(10, 1, 9),      midw_Program(10, 1, 11),    midw_NoteOn(80, 0, 60, 90),
                   midw_Control(100, 0, 7, 80), midw_NoteOn(50, 0, 62, 90)};
  load(midw_Build(1, 96, {tempo, music}, false));
  snd_MidiSetStart(200);
  ASSERT_EQ(snd_MidiPlay(), 0);
  advance(20000);
  std::vector<Logged> log = stream_log();
  ASSERT_EQ(log.size(), 7u);
  const char* chased[] = {"tempo 600000", "short 0x5C0", "short 0xBC1", "short 0x6407B0", "short 0x1E0AB1"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(log[i].what, chased[i]) << i;
    EXPECT_EQ(log[i].frame, 0u) << i;
  }
  // The note at tick 150 was before the start; what follows keeps its time from the start.
  EXPECT_EQ(log[5].what, "short 0x5007B0");
  EXPECT_EQ(log[5].frame, 6890u);  // 50 ticks of 6250 us
  EXPECT_EQ(log[6].what, "short 0x5A3E90");
  EXPECT_EQ(log[6].frame, 13781u);

  // From the start the chase is the tempo alone, and the song's own events follow.
  snd_MidiSetStart(0);
  ASSERT_EQ(snd_MidiPlay(), 0);
  advance(100);
  log = stream_log();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0].what, "tempo 500000");
  EXPECT_EQ(log[1].what, "tempo 400000");
  EXPECT_EQ(log[2].what, "short 0x5C0");
}

TEST_F(MidiPlayer, AChaseLargerThanABufferDoublesTheBuffers) {
  const struct {
    int32_t controllers;
    uint32_t bytes;
  } cases[] = {{1, 4096}, {20, 4096}, {21, 8192}, {42, 8192}, {43, 16384}, {120, 32768}};
  for (const auto& c : cases) {
    MIDW_TRACK t;
    for (int32_t ch = 0; ch < 16; ++ch)
      for (int32_t cc = 0; cc < c.controllers; ++cc) t.push_back(midw_Control(0, ch, cc, 1 + cc % 100));
    t.push_back(midw_NoteOn(10, 0, 60, 90));
    load(midw_Build(0, 96, {t}, true));
    snd_MidiSetStart(5);
    ASSERT_EQ(snd_MidiPlay(), 0) << c.controllers;
    EXPECT_EQ(snd_MidiStatus().buffer_bytes, c.bytes) << c.controllers;
    advance(2000);
    std::vector<Logged> log = stream_log();
    ASSERT_EQ(log.size(), 2u + 16u * static_cast<uint32_t>(c.controllers)) << c.controllers;
    EXPECT_EQ(log.back().what, "short 0x5A3C90");
  }
}

TEST_F(MidiPlayer, FinishedBuffersAreRefilledUntilTheSongHasPlayedOut) {
  load(notes_song(1000));  // 2000 notes' events: more than the four buffers hold
  ASSERT_EQ(snd_MidiPlay(), 0);
  EXPECT_EQ(snd_MidiStatus().queued, 4);
  advance(30000);
  std::vector<Logged> log = stream_log();
  ASSERT_EQ(log.size(), 2u + 1 + 2000u);  // the chase's tempo, the song's tempo and program, the notes
  for (int32_t i = 0; i < 1000; ++i) {
    char on[32];
    std::snprintf(on, sizeof on, "short 0x5A%02X90", 40 + i % 40);
    ASSERT_EQ(log[3 + 2 * static_cast<size_t>(i)].what, on) << i;
  }
  SND_MIDI_STATUS s = snd_MidiStatus();
  EXPECT_GE(s.buffers_done, 6u);
  EXPECT_EQ(s.state, MIDI_CLOSED);
  EXPECT_EQ(s.playing, 0);
  EXPECT_EQ(s.queued, 0);
  EXPECT_EQ(g_ends, 1);
  EXPECT_EQ(snd_MidiWatchdog(), 1);  // the end is told once
  EXPECT_EQ(snd_MidiWatchdog(), 0);
  EXPECT_EQ(snd_MidiStatus().primes, 1u);  // without the loop flag it stays ended
}

TEST_F(MidiPlayer, TheLoopFlagPlaysAgainAndTheWatchdogRestartsAStalledSong) {
  load(notes_song(10));
  snd_MidiSetLoop(1);
  ASSERT_EQ(snd_MidiPlay(), 0);
  advance(5000);
  EXPECT_EQ(g_ends, 1);
  EXPECT_EQ(snd_MidiWatchdog(), 1);
  SND_MIDI_STATUS s = snd_MidiStatus();
  EXPECT_EQ(s.primes, 2u);
  EXPECT_EQ(s.state, MIDI_PLAYING);

  // No buffer finishes while nothing is played: after more than 2400 ticks it starts again.
  const uint64_t tick = 1ull << 32;
  app_RealTimeClock.store(2400 * tick);
  EXPECT_EQ(snd_MidiWatchdog(), 0);
  EXPECT_EQ(snd_MidiStatus().primes, 2u);
  app_RealTimeClock.store(2401 * tick);
  snd_MidiWatchdog();
  EXPECT_EQ(snd_MidiStatus().primes, 3u);
  EXPECT_EQ(snd_MidiStatus().state, MIDI_PLAYING);
  // Paused or without the loop flag the watchdog leaves it.
  snd_MidiPause();
  app_RealTimeClock.store(9000 * tick);
  snd_MidiWatchdog();
  EXPECT_EQ(snd_MidiStatus().primes, 3u);
  snd_MidiResume();
  snd_MidiSetLoop(0);
  app_RealTimeClock.store(20000 * tick);
  snd_MidiWatchdog();
  EXPECT_EQ(snd_MidiStatus().primes, 3u);
}

TEST_F(MidiPlayer, TheOutputIsThePreferredOneElseTheLastSynthesiserMapperOrPort) {
  load(notes_song(2));
  const struct {
    std::vector<uint32_t> added;  // after the synthesiser (output 0)
    int32_t preferred, chosen;
  } cases[] = {
      {{PLAT_MOD_MIDIPORT}, 1, 1},
      {{PLAT_MOD_MIDIPORT, PLAT_MOD_SYNTH, PLAT_MOD_MAPPER}, -1, 2},
      {{PLAT_MOD_SYNTH, PLAT_MOD_MIDIPORT, PLAT_MOD_SYNTH, PLAT_MOD_FMSYNTH}, -1, 3},
      {{PLAT_MOD_SYNTH, PLAT_MOD_MAPPER}, 2, 2},
      {{PLAT_MOD_SYNTH, PLAT_MOD_MAPPER}, 9, 1},
  };
  for (const auto& c : cases) {
    plat_MidiClearTestOutputs();
    for (uint32_t tech : c.added) plat_MidiAddTestOutput("test", tech);
    snd_MidiSetDevice(c.preferred);
    ASSERT_EQ(snd_MidiPlay(), 0) << c.chosen;
    EXPECT_EQ(snd_MidiStatus().device, c.chosen);
    snd_MidiStop();
  }
}

// The synthesiser: silence until the first note, then sound, each note's onset in the output at
// its time from the tempo, within a buffer of the sound output.
TEST_F(MidiPlayer, TheSynthesiserSoundsEachNoteAtItsTime) {
  plat_MidiClearTestOutputs();
  snd_MidiSetDevice(-1);
  // 120 beats a minute, 96 ticks a quarter: a quarter is 11025 frames.
  MIDW_TRACK t{midw_Tempo(0, 500000), midw_Program(0, 0, 0)};
  for (int32_t i = 0; i < 4; ++i) {
    t.push_back(midw_NoteOn(i == 0 ? 96 : 48, 0, 60 + i * 4, 110));
    t.push_back(midw_NoteOff(48, 0, 60 + i * 4));
  }
  load(midw_Build(0, 96, {t}, true));
  ASSERT_EQ(snd_MidiPlay(), 0);
  EXPECT_EQ(snd_MidiStatus().device, 0);
  advance(11025 * 6);
  std::vector<uint8_t> played(11025 * 6 * 4);
  ASSERT_EQ(plat_AudioHandPlayed(played.data(), static_cast<uint32_t>(played.size())), played.size());
  std::vector<int32_t> left = sndtest_Side(played.data(), 11025 * 6, 0);
  auto energy = [&](size_t from, size_t frames) {
    double sum = 0;
    for (size_t i = from; i < from + frames; ++i) sum += std::fabs(static_cast<double>(left[i]));
    return sum / static_cast<double>(frames);
  };
  EXPECT_LT(energy(0, 11000), 1.0);  // before the first note
  for (int32_t i = 0; i < 4; ++i) {
    size_t onset = 11025 + static_cast<size_t>(i) * 11025;
    EXPECT_GT(energy(onset, 2000), 50.0) << i;
    // The note is not heard a buffer before its time (the one before it has been let go by then).
    if (i == 0) {
      EXPECT_LT(energy(onset - 1024, 512), 1.0);
    }
  }
  std::vector<Logged> log = stream_log();
  std::vector<uint64_t> onsets;
  for (const Logged& l : log)
    if (l.what.rfind("short 0x6E", 0) == 0) onsets.push_back(l.frame);
  ASSERT_EQ(onsets.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(static_cast<double>(onsets[i]), 11025.0 * static_cast<double>(i + 1), 1.0);
}

}  // namespace

namespace {

// On SDL's device (its dummy driver, in real time) the music thread plays the stream ahead of
// the device's callback: the song plays out whole on that thread while the test only waits.
TEST(MidiOnTheSdlDevice, TheMusicThreadPlaysTheSongOut) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testkit_InitPools();
  plat_Init();
  snd_Shutdown();
  plat_AudioSelectHandDriven(false);
  snd_Init(0);
  if (snd_SoundOn.load() == 0) GTEST_SKIP() << "no SDL audio device";
  plat_MidiClearTestOutputs();
  plat_MidiAddTestOutput("logging port", PLAT_MOD_MIDIPORT);
  snd_MidiShutdown();
  snd_MidiInit();
  snd_MidiSetDevice(1);
  snd_MidiSetLoop(0);
  snd_MidiSetEndRoutine(count_end);
  g_ends = 0;
  std::vector<uint8_t> song = notes_song(200);  // about 0.2 s
  ASSERT_EQ(snd_MidiLoadImage(song.data(), static_cast<uint32_t>(song.size())), 0);
  ASSERT_EQ(snd_MidiPlay(), 0);
  for (int i = 0; i < 300 && snd_MidiStatus().state != MIDI_CLOSED; ++i) plat_Sleep(10);
  EXPECT_EQ(snd_MidiStatus().state, MIDI_CLOSED);
  EXPECT_EQ(stream_log().size(), 3u + 400u);
  EXPECT_EQ(g_ends, 1);
  snd_MidiShutdown();
  plat_MidiClearTestOutputs();
  snd_Shutdown();
  plat_AudioSelectHandDriven(true);
}

}  // namespace
