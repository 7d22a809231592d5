// The CD-audio player over a folder of track files on the hand-driven device: lengths, the
// foreseen end, the repeat pump, stop, and what the drive adds to the sound output.
#include "sound/snd_cd.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_cdaudio.h"
#include "shell/clock.h"
#include "sound/snd_testkit.h"
#include "tools/wav_writer.h"

namespace {

int32_t g_ends = 0;
void count_end() { g_ends++; }
constexpr uint64_t kTick = 1ull << 32;

// A track of the disc frames (1/75 s each) plus extra sample frames, every frame (left, right).
std::vector<uint8_t> track(uint32_t disc_frames, uint32_t extra = 0, int32_t left = 1000, int32_t right = -2000) {
  std::vector<int32_t> samples;
  for (uint32_t i = 0; i < disc_frames * 588 + extra; ++i) {
    samples.push_back(left);
    samples.push_back(right);
  }
  return wavw_BuildCdTrack(samples);
}

class CdPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    sndtest_Open(0);
    snd_CdClose();
    snd_CdSetEndRoutine(count_end);
    g_ends = 0;
    app_RealTimeClock.store(1000 * kTick);
  }
  void TearDown() override {
    snd_CdClose();
    snd_Shutdown();
  }
  TestFolder folder_;
};

TEST_F(CdPlayer, TrackLengthsComeFromTheFilesAndAMissingTrackHasNone) {
  testkit_WriteFile("CDAudio/track02.wav", track(75 * 61 + 10, 300));
  testkit_WriteFile("CDAudio/TRACK03.WAV", track(74));
  testkit_WriteFile("CDAudio/TRACK04.WAV", wavw_Build(WAVW_SOUND{22050, 16, std::vector<int32_t>(3000, 5)}));
  int32_t m = -1, s = -1, f = -1;
  EXPECT_EQ(snd_CdTrackLength(2, &m, &s, &f), 0);  // not opened
  ASSERT_EQ(snd_CdOpen(), 1);
  const struct {
    int32_t track;
    int32_t answer, minutes, seconds, frames;
  } cases[] = {
      {2, 1, 1, 1, 10}, {3, 1, 0, 0, 74}, {4, 0, 0, 0, 0},  // not a disc's format
      {5, 0, 0, 0, 0},  {0, 0, 0, 0, 0},  {100, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    m = s = f = 0;
    EXPECT_EQ(snd_CdTrackLength(c.track, &m, &s, &f), c.answer) << c.track;
    EXPECT_EQ(m, c.minutes) << c.track;
    EXPECT_EQ(s, c.seconds) << c.track;
    EXPECT_EQ(f, c.frames) << c.track;
  }
  EXPECT_EQ(snd_CdPlay(5, 1), 0);
  EXPECT_EQ(snd_CdStatus().playing, 0);
}

TEST_F(CdPlayer, PlayForeseesTheEndAndTheRepeatPumpPlaysItAgain) {
  testkit_WriteFile("CDAUDIO/TRACK02.WAV", track(75 * 2 + 30));  // 0:02:30
  EXPECT_EQ(snd_CdPlay(2, 1), 0);                                // the drive is closed
  ASSERT_EQ(snd_CdOpen(), 1);
  ASSERT_EQ(snd_CdPlay(2, 1), 1);
  SND_CD_STATUS s = snd_CdStatus();
  EXPECT_EQ(s.playing, 1);
  EXPECT_EQ(s.paused, 0);
  EXPECT_EQ(s.track, 2);
  EXPECT_EQ(s.duration, 30u + 15u + 3u * 120u);
  EXPECT_EQ(s.end_time, 1000u + s.duration);
  // At the end time nothing yet; once past it the end routine and the track again.
  app_RealTimeClock.store((1000 + s.duration) * kTick);
  snd_CdAudioPump();
  EXPECT_EQ(g_ends, 0);
  app_RealTimeClock.store((1001 + s.duration) * kTick);
  snd_CdAudioPump();
  EXPECT_EQ(g_ends, 1);
  EXPECT_EQ(snd_CdStatus().end_time, 1001u + 2 * s.duration);
  snd_CdAudioPump();
  EXPECT_EQ(g_ends, 1);
  // Without a repeat value the pump leaves it.
  ASSERT_EQ(snd_CdPlay(2, 0), 1);
  app_RealTimeClock.store(9000 * kTick);
  snd_CdAudioPump();
  EXPECT_EQ(g_ends, 1);
  // A stop clears both flags, and the pump does nothing after it.
  ASSERT_EQ(snd_CdPlay(2, 1), 1);
  snd_CdStop();
  EXPECT_EQ(snd_CdStatus().playing, 0);
  EXPECT_EQ(snd_CdStatus().paused, 0);
  EXPECT_EQ(plat_CdPlaying(), 0);
  app_RealTimeClock.store(99000 * kTick);
  snd_CdAudioPump();
  EXPECT_EQ(g_ends, 1);
}

TEST_F(CdPlayer, TheTrackIsHeardAtHalfItsRateBesideTheMixer) {
  testkit_WriteFile("CDAUDIO/TRACK02.WAV", track(1, 0, 3000, -1200));  // 588 disc frames
  ASSERT_EQ(snd_CdOpen(), 1);
  plat_AudioHandAdvance(400);
  ASSERT_EQ(snd_CdPlay(2, 0), 1);
  plat_AudioHandAdvance(400 * 4);
  std::vector<uint8_t> played(400 * 4);
  ASSERT_EQ(plat_AudioHandPlayed(played.data(), 1600), 1600u);
  std::vector<int32_t> left = sndtest_Side(played.data(), 400, 0), right = sndtest_Side(played.data(), 400, 1);
  for (int i = 0; i < 294; ++i) {
    ASSERT_EQ(left[static_cast<size_t>(i)], 3000) << i;
    ASSERT_EQ(right[static_cast<size_t>(i)], -1200) << i;
  }
  // Then the track has ended: silence, and the drive no longer plays.
  for (int i = 294; i < 400; ++i) ASSERT_EQ(left[static_cast<size_t>(i)], 0) << i;
  EXPECT_EQ(plat_CdPlaying(), 0);
}

}  // namespace
