// The demo's speech, MIDI theme and CD tracks: every message in both variants as a voice file the
// player loads, the theme's shape and its sound on the synthesiser at its tempo, and the tracks.
#include "tools/content_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_midi.h"
#include "shell/clock.h"
#include "shell/file.h"
#include "shell/settings.h"
#include "sound/snd_cd.h"
#include "sound/snd_midi.h"
#include "sound/snd_midifile.h"
#include "sound/snd_testkit.h"
#include "sound/snd_voice.h"
#include "tools/content_test_support.h"

namespace {

class DemoAudio : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = testkit_EnterDemoInstallation();
    ASSERT_NE(folder_, nullptr);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    sndtest_Open(0);
    file_ResetState();
  }
  void TearDown() override {
    app_VoiceShutdown();
    snd_MidiShutdown();
    snd_CdClose();
    snd_Shutdown();
  }
  static TestFolder* folder_;
};
TestFolder* DemoAudio::folder_ = nullptr;

// Mean magnitude of the samples, and of their steps (high frequencies weigh in the steps).
double level(const std::vector<int32_t>& x) {
  double sum = 0;
  for (int32_t v : x) sum += std::fabs(static_cast<double>(v));
  return x.empty() ? 0 : sum / static_cast<double>(x.size());
}

std::vector<int32_t> samples_of(const std::vector<uint8_t>& wav) {
  std::vector<int32_t> out;
  for (size_t i = 44; i < wav.size(); ++i) out.push_back((static_cast<int32_t>(wav[i]) - 128) * 256);
  return out;
}

TEST_F(DemoAudio, EveryMessageIsSpokenInBothVariantsAndPlays) {
  app_VoiceInit();
  settings_Current.voice_volume = 255;
  for (const CONTENT_VOICE_LINE& line : content_VoiceLines()) {
    const std::string e = line.file, r = content_VoiceVariant(line.file);
    ASSERT_EQ(e[3], 'E');
    ASSERT_EQ(r[3], 'R');
    std::vector<uint8_t> plain = testkit_ReadFile(e), radio = testkit_ReadFile(r);
    // Canonical 8-bit mono files at 22050 Hz, a second or more of speech, the same length.
    ASSERT_GT(plain.size(), 44u + 22050) << e;
    EXPECT_EQ(plain.size(), radio.size()) << e;
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 4), "RIFF") << e;
    EXPECT_EQ(plain[22], 1) << e;  // mono
    EXPECT_EQ(plain[34], 8) << e;  // 8 bits
    std::vector<int32_t> p = samples_of(plain), q = samples_of(radio);
    EXPECT_GT(level(p), 500.0) << e;
    EXPECT_GT(level(q), 500.0) << r;
    EXPECT_NE(p, q) << e;
    // The language choice picks the file; both play.
    for (int32_t choice : {0, 1}) {
      settings_Current.dialogue_on = choice;
      ASSERT_EQ(app_VoicePlay(line.file, 1), 0) << e;
      EXPECT_EQ(app_VoiceFileName(), choice ? r : e);
      EXPECT_NE(app_VoiceHandle(), 0u);
    }
  }
  settings_Current.dialogue_on = 0;
}

TEST_F(DemoAudio, TheRadioVariantKeepsTheBandOfASmallSpeaker) {
  const CONTENT_VOICE_LINE& line = content_VoiceLines().front();
  std::vector<int32_t> p = samples_of(testkit_ReadFile(line.file)),
                       q = samples_of(testkit_ReadFile(content_VoiceVariant(line.file)));
  // The lows: a moving average over 2 ms; the rest: what is left of the signal.
  auto lows = [](const std::vector<int32_t>& x) {
    std::vector<int32_t> out(x.size());
    int64_t sum = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      sum += x[i];
      if (i >= 44) sum -= x[i - 44];
      out[i] = static_cast<int32_t>(sum / 44);
    }
    return out;
  };
  double plain_share = level(lows(p)) / level(p), radio_share = level(lows(q)) / level(q);
  EXPECT_LT(radio_share, plain_share * 0.8);
}

TEST_F(DemoAudio, TheThemeIsAFormatOneSongOfThreeTracks) {
  std::vector<uint8_t> bytes = testkit_ReadFile("ZPHTHEME.MID");
  ASSERT_EQ(bytes, content_MidiTheme());
  MIDI_SONG song;
  ASSERT_TRUE(midifile_Parse(bytes.data(), static_cast<uint32_t>(bytes.size()), &song));
  EXPECT_EQ(song.format, 1);
  EXPECT_EQ(song.tracks.size(), 3u);
  EXPECT_EQ(song.division, CONTENT_THEME_DIVISION);
  std::vector<std::pair<uint32_t, uint32_t>> tempos;
  int32_t sysex = 0, programs = 0, controllers = 0, notes = 0;
  MIDI_EVENT e;
  while (midifile_Next(&song, &e)) {
    if (e.kind == MIDI_EV_TEMPO) tempos.push_back({e.time, e.message});
    if (e.kind == MIDI_EV_SYSEX) sysex++;
    if (e.kind != MIDI_EV_SHORT) continue;
    uint32_t status = e.message & 0xF0;
    programs += status == 0xC0;
    controllers += status == 0xB0;
    notes += status == 0x90;
  }
  EXPECT_EQ(tempos, content_MidiThemeTempos());
  EXPECT_EQ(sysex, 1);
  EXPECT_EQ(programs, 2);
  EXPECT_GE(controllers, 6);
  EXPECT_EQ(notes, 24 * 4 + 24 * 2);
  for (const MIDI_TRACK& t : song.tracks) EXPECT_EQ(t.pos, t.end);  // every track read to its end
}

// The theme on the synthesiser: heard, each melody note's onset at the frame its tick falls on by
// the tempo map, within one buffer of the sound output.
TEST_F(DemoAudio, TheThemeSoundsOnTheSynthesiserAtItsTempo) {
  snd_MidiInit();
  snd_MidiSetDevice(-1);
  snd_MidiSetLoop(0);
  ASSERT_EQ(snd_MidiLoad("ZPHTHEME.MID"), 0);
  ASSERT_EQ(snd_MidiPlay(), 0);
  ASSERT_EQ(snd_MidiStatus().device, 0);
  // Past both tempo changes: 18 bars.
  const uint32_t frames = 22050 * 34;
  uint64_t loud_windows = 0;
  for (uint32_t done = 0; done < frames; done += 2205) {
    plat_AudioHandAdvance(2205 * 4);
    std::vector<uint8_t> played(2205 * 4);
    plat_AudioHandPlayed(played.data(), static_cast<uint32_t>(played.size()));
    double l = 0;
    for (int32_t v : sndtest_Side(played.data(), 2205, 0)) l += std::fabs(static_cast<double>(v));
    if (l / 2205 > 100) loud_windows++;
  }
  EXPECT_GT(loud_windows, 300u);  // sounding nearly all along
  // The expected frame of each tick from the tempo map.
  auto frame_of = [](uint32_t tick) {
    double seconds = 0;
    auto tempos = content_MidiThemeTempos();
    for (size_t i = 0; i < tempos.size(); ++i) {
      uint32_t from = tempos[i].first, to = i + 1 < tempos.size() ? tempos[i + 1].first : UINT32_MAX;
      if (tick <= from) break;
      uint32_t span = (tick < to ? tick : to) - from;
      seconds += span * (tempos[i].second / 1e6) / CONTENT_THEME_DIVISION;
    }
    return seconds * 22050;
  };
  std::istringstream log(plat_MidiStreamLog());
  std::string line;
  int32_t n = 0;
  while (std::getline(log, line)) {
    unsigned long long frame = 0;
    unsigned message = 0;
    if (std::sscanf(line.c_str(), "%llu short 0x%x", &frame, &message) != 2 || (message & 0xFF) != 0x90) continue;
    EXPECT_NEAR(static_cast<double>(frame), frame_of(static_cast<uint32_t>(n) * 96), 256.0) << n;
    n++;
  }
  EXPECT_GE(n, 18 * 4);
}

TEST_F(DemoAudio, TheCdTracksAreTwoSecondsEach) {
  ASSERT_EQ(snd_CdOpen(), 1);
  for (int32_t track : {2, 3}) {
    int32_t m = -1, s = -1, f = -1;
    ASSERT_EQ(snd_CdTrackLength(track, &m, &s, &f), 1) << track;
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(f, 0);
  }
  EXPECT_EQ(snd_CdTrackLength(1, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(snd_CdTrackLength(4, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(snd_CdPlay(3, 1), 1);
  plat_AudioHandAdvance(22050 * 4);
  std::vector<uint8_t> played(22050 * 4);
  plat_AudioHandPlayed(played.data(), static_cast<uint32_t>(played.size()));
  EXPECT_GT(level(sndtest_Side(played.data(), 22050, 1)), 1000.0);
}

}  // namespace
