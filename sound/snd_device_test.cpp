// The sound device on the hand-driven output: which device opens, the looping buffer's
// refill, the wave blocks' order, and a generated tone read back from what was played.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/clock.h"
#include "sound/snd_mix.h"
#include "sound/snd_testkit.h"
#include "tools/wav_writer.h"

namespace {

struct OpenCase {
  int32_t type;
  uint32_t flags;
  int32_t sound_on, direct;
  const char* log;
};

TEST(SoundDevice, WhichDeviceOpens) {
  const OpenCase cases[] = {
      {0, 0, 1, 1, "create caps buffer timer play"},
      {1, 0, 1, 1, "create caps buffer timer play"},
      {2, 0, 1, 0, "open reset prepare prepare prepare write write write"},
      {0, PLAT_HAND_EMULATED, 1, 0, "create caps release open reset prepare prepare prepare write write write"},
      // A looping buffer that cannot be made is no device: the wave device is tried.
      {0, PLAT_HAND_NO_BUFFER, 1, 0, "create caps buffer release open reset prepare prepare prepare write write write"},
      {0, PLAT_HAND_NO_CREATE, 1, 0, "create open reset prepare prepare prepare write write write"},
      {0, PLAT_HAND_NO_CAPS, 0, 0, "create caps release"},
      {0, PLAT_HAND_NO_CREATE | PLAT_HAND_NO_WAVE, 0, 0, "create open close"},
      {2, PLAT_HAND_NO_PREPARE, 0, 0, "open reset prepare close"},
      {2, PLAT_HAND_NO_WRITE, 0, 0, "open reset prepare prepare prepare write close"},
  };
  for (const OpenCase& c : cases) {
    sndtest_Open(c.type, c.flags);
    EXPECT_EQ(snd_SoundOn.load(), c.sound_on) << c.log;
    EXPECT_EQ(snd_UseDirectSound.load(), c.direct) << c.log;
    EXPECT_STREQ(plat_AudioHandLog(), c.log);
    EXPECT_EQ(snd_MasterVolume.load(), 255);
    snd_Shutdown();
  }
}

TEST(SoundDevice, ClosingStopsTheTimerOrEmptiesTheWaveDevice) {
  sndtest_Open(0);
  snd_Shutdown();
  EXPECT_STREQ(plat_AudioHandLog(), "create caps buffer timer play untimer release");
  EXPECT_FALSE(plat_AudioHandTick());
  sndtest_Open(2);
  snd_Shutdown();
  EXPECT_EQ(std::string(plat_AudioHandLog()).substr(52), " reset unprepare unprepare unprepare close");
  snd_OnWaveBufferDone();  // a late done message after the close touches nothing
}

// The looping buffer's bytes, read through the device's own lock.
std::vector<uint8_t> loop_bytes() {
  uint8_t* data = nullptr;
  uint32_t bytes = 0;
  EXPECT_EQ(plat_AudioLoopDevice()->lock(&data, &bytes), 0);
  std::vector<uint8_t> copy(data, data + bytes);
  plat_AudioLoopDevice()->unlock();
  return copy;
}

TEST(SoundDevice, RefillMixesWhatTheCursorLeftInOneOrTwoPieces) {
  sndtest_Open(0);
  std::vector<uint8_t> ramp = sndtest_Sample(sndtest_Ramp(128));
  ASSERT_NE(snd_PlayLoopOnChannel(0, sndtest_Samp(ramp), 64, 255, 0), 0u);
  // An unmoved cursor mixes nothing.
  ASSERT_TRUE(plat_AudioHandTick());
  EXPECT_EQ(loop_bytes(), std::vector<uint8_t>(PLAT_AUDIO_LOOP_BYTES, 0));
  EXPECT_EQ(plat_AudioHandAdvance(400), 400u);
  ASSERT_TRUE(plat_AudioHandTick());
  std::vector<uint8_t> first = loop_bytes();
  EXPECT_NE(std::vector<uint8_t>(first.begin(), first.begin() + 400), std::vector<uint8_t>(400, 0));
  EXPECT_EQ(std::vector<uint8_t>(first.begin() + 400, first.end()), std::vector<uint8_t>(17240, 0));
  ASSERT_TRUE(plat_AudioHandTick());
  EXPECT_EQ(loop_bytes(), first);
  // Past the end: the first piece runs up to byte 17640, the second from 0 to the cursor.
  plat_AudioHandAdvance(17640 - 400 + 100);
  ASSERT_TRUE(plat_AudioHandTick());
  std::vector<uint8_t> both = loop_bytes();
  std::vector<uint8_t> joined(both.begin() + 400, both.end());
  joined.insert(joined.end(), both.begin(), both.begin() + 100);
  std::vector<int32_t> left = sndtest_Side(joined.data(), static_cast<uint32_t>(joined.size() / 4), 0);
  int32_t previous = sndtest_Side(first.data() + 396, 1, 0)[0];
  std::vector<int32_t> reads = sndtest_Reads(left, 124, previous);
  // The loop read on without a gap across the two pieces: 100 frames of the first mix, then these.
  for (size_t i = 0; i < reads.size(); ++i) ASSERT_EQ(reads[i], static_cast<int32_t>((100 + i) % 127 + 1)) << i;
  // The timer's value must be the game clock's.
  std::vector<uint8_t> before = loop_bytes();
  plat_AudioHandAdvance(800);
  snd_TimerTick(7, APP_CLOCK_TIMER_USER + 1);
  EXPECT_EQ(loop_bytes(), before);
  snd_Shutdown();
}

TEST(SoundDevice, WaveBlocksRefillInTurnAfterThreeSecondsOfSilence) {
  sndtest_Open(2);
  std::vector<uint8_t> level = sndtest_Sample(std::vector<uint8_t>(200, 200));
  ASSERT_NE(snd_PlayLoopOnChannel(0, sndtest_Samp(level), 64, 255, 0), 0u);
  std::vector<uintptr_t> order;
  for (int32_t i = 0; i < 6; ++i) {
    ASSERT_TRUE(plat_AudioHandFinishBlock());
    PLAT_MSG msg;
    while (plat_PeekMessage(&msg, 0, 0, true)) {
      if (msg.message != MM_WOM_DONE) continue;
      order.push_back(reinterpret_cast<const PLAT_WAVE_BLOCK*>(msg.lParam)->user);
      snd_OnWaveBufferDone();
    }
  }
  EXPECT_EQ(order, (std::vector<uintptr_t>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(plat_AudioHandPlayedTotal(), 3u * 88200 + 3u * 8820);
  std::vector<uint8_t> played(3 * 8820);
  ASSERT_EQ(plat_AudioHandPlayed(played.data(), 3 * 8820), 3u * 8820);
  EXPECT_NE(sndtest_Side(played.data() + played.size() - 4, 1, 0)[0], 0);
  EXPECT_EQ(plat_AudioHandQueued(), 3);
  // Twelve tenths give the whole 88200 bytes; cleared blocks play silence.
  snd_SetWaveChunk(12);
  snd_ClearWaveBuffers();
  ASSERT_TRUE(plat_AudioHandFinishBlock());  // block 1, cleared
  PLAT_MSG msg;
  while (plat_PeekMessage(&msg, 0, 0, true))
    if (msg.message == MM_WOM_DONE) snd_OnWaveBufferDone();  // block 1 mixed whole
  uint64_t before = plat_AudioHandPlayedTotal();
  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(plat_AudioHandFinishBlock());  // blocks 2, 3, 1
  EXPECT_EQ(plat_AudioHandPlayedTotal() - before, 8820u + 8820u + 88200u);
  std::vector<uint8_t> tail(17640 + 88200);
  ASSERT_EQ(plat_AudioHandPlayed(tail.data(), static_cast<uint32_t>(tail.size())), tail.size());
  EXPECT_EQ(std::vector<uint8_t>(tail.begin(), tail.begin() + 17640), std::vector<uint8_t>(17640, 0));
  EXPECT_NE(sndtest_Side(tail.data() + tail.size() - 4, 1, 0)[0], 0);
  while (plat_PeekMessage(&msg, 0, 0, true)) {
  }
  snd_Shutdown();
}

TEST(SoundDevice, AGeneratedToneIsReadBackFromWhatItPlayed) {
  sndtest_Open(0);
  std::vector<uint8_t> wav = wavw_Build(wavw_Tone(22050, 16, 22050, 1000.0, 20000));
  const SND_SAMP* tone = snd_ConvertSample(wav.data(), static_cast<uint32_t>(wav.size()));
  ASSERT_NE(tone, nullptr);
  ASSERT_NE(snd_PlaySample(tone, 0, 255, 0), 0u);
  // Half a second through the device: the cursor moves a tenth of a second, the timer refills.
  for (int32_t i = 0; i < 8; ++i) {
    plat_AudioHandAdvance(8820);
    ASSERT_TRUE(plat_AudioHandTick());
  }
  // What was mixed is heard on the cursor's next pass: the last half second played.
  std::vector<uint8_t> played(44100);
  ASSERT_EQ(plat_AudioHandPlayed(played.data(), 44100), 44100u);
  std::vector<int32_t> left = sndtest_Side(played.data(), 11025, 0);
  int32_t crossings = 0, peak = 0;
  for (size_t i = 1; i < left.size(); ++i) {
    if ((left[i - 1] < 0) != (left[i] < 0)) crossings++;
    peak = std::max(peak, std::abs(left[i]));
  }
  // 1000 Hz over half a second: 1000 sign changes.
  EXPECT_NEAR(crossings, 1000, 10);
  EXPECT_GT(peak, 7000);
  snd_Shutdown();
}

}  // namespace
