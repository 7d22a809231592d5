// The mixer's arithmetic as golden values: gains, positions, loops, pause, stops and the echo stage.
#include "sound/snd_mix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "sound/snd_testkit.h"

namespace {

// Pan 64 at volume 255 and master 255: left gain 126, applied as 124; right gain 0.
constexpr int32_t kLeft = 64;
// Gain 126 lies between 64 and 127, where mix_Apply rounds down to a multiple of 4, so a sample
// value x adds 124 * x to the left sum.
constexpr int32_t kApplied = 124;

// Each test starts with a freshly opened module and a settled mixer. Samples are then checked as
// decoded values (byte minus 128) through reads(), or as raw output sides through sndtest_Mix.
class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    sndtest_Open();
    ASSERT_EQ(snd_SoundOn.load(), 1);
    // The last output frame survives a mixer init, so what an earlier test played could still leak
    // into the first frame here. Settling first makes the starting value known.
    previous_ = settle();
  }
  void TearDown() override { snd_Shutdown(); }
  // Mixes silence until the feedback has died away; answers the last left value.
  int32_t settle() {
    // Each frame carries a quarter of the one before, so 64 frames are ample. A negative tail
    // shifted right by 2 stops at -1, not 0, which is why the value is returned instead of
    // assumed.
    std::vector<uint8_t> out = sndtest_Mix(64);
    return sndtest_Side(out.data() + 63 * 4, 1, 0)[0];
  }
  // The left sample values a single full-left channel read over the next frames.
  std::vector<int32_t> reads(uint32_t frames) {
    std::vector<uint8_t> out = sndtest_Mix(frames);
    std::vector<int32_t> left = sndtest_Side(out.data(), frames, 0);
    // The quarter carried over from the preceding frame has to come off before dividing by the
    // gain, so the decoding needs the last left value of the previous call.
    std::vector<int32_t> r = sndtest_Reads(left, kApplied, previous_);
    previous_ = left.back();
    return r;
  }
  // Last left output seen by reads(). Mixing directly with sndtest_Mix does not update it, so call
  // reads() afterwards only if the mixer was paused meanwhile.
  int32_t previous_ = 0;
};

TEST(MixerArithmetic, GainsAreRoundedTowardMinusInfinityAboveMagnitude31) {
  // Magnitudes 32-63 round to multiples of 2, 64-127 to multiples of 4 and 128-255 to multiples of
  // 8, always downward: 135 becomes 128, but -129 becomes -136. Rounding comes before the
  // multiplication, so 126 at x = -128 gives 124 * -128 = -15872.
  struct Case {
    int32_t gain, x, expected;
  } cases[] = {
      {33, 1, 32},     {-33, 1, -34}, {124, 1, 124},   {127, 1, 124}, {31, 3, 93},   {-31, 1, -31},
      {1, -128, -128}, {32, 1, 32},   {63, 1, 62},     {-64, 1, -64}, {-65, 1, -68}, {126, -128, -15872},
      {128, 1, 128},   {135, 1, 128}, {-129, 1, -136}, {0, 100, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(mix_Apply(c.gain, c.x), c.expected) << "gain " << c.gain;
}

TEST(MixerArithmetic, PanTableAndGainsOfAStart) {
  // Angle 0 is the even front, 64 full left, 128 behind and 192 full right. Behind the listener
  // one side has its sign inverted.
  EXPECT_EQ(snd_PanTable[0].right, 64);
  EXPECT_EQ(snd_PanTable[0].left, 63);
  EXPECT_EQ(snd_PanTable[64].right, 0);
  EXPECT_EQ(snd_PanTable[64].left, 127);
  EXPECT_EQ(snd_PanTable[127].right, -snd_PanTable[1].right);
  EXPECT_EQ(snd_PanTable[128].right, -63);
  EXPECT_EQ(snd_PanTable[128].left, 64);
  EXPECT_EQ(snd_PanTable[192].right, 127);
  EXPECT_EQ(snd_PanTable[192].left, 0);
  EXPECT_EQ(snd_PanTable[129].left, snd_PanTable[127].right);
  _MIX_CHANNEL r{};
  mix_ComputeGains(&r, 0, 255, 255);
  // The results fit table * volume * master / 65536 rounded down: 63 * 255 * 255 / 65536 is 62.5,
  // giving 62, and 64 gives 63.5, hence 63.
  EXPECT_EQ(r.left_gain, 62);
  EXPECT_EQ(r.right_gain, 63);
  mix_ComputeGains(&r, 64 + 256, 255, 255);  // only the low 8 bits of the pan count
  EXPECT_EQ(r.left_gain, 126);
  r.volume_shift = 1;
  mix_ComputeGains(&r, 100, 255, 255);  // behind on the left: the right side inverted
  EXPECT_LT(r.right_gain, 0);
  // A volume or master volume outside 0-255 counts as the nearer end: no gain passes 255.
  const struct {
    // Clamping must come before the multiplication, since products of values this large would not
    // fit 32 bits. Rounding down shows in the last row, where -62.5 becomes -63.
    int32_t pan, volume, master, left, right;
  } outside[] = {
      {64, 254467640, 255, 126, 0},        {64, 255, 100000, 126, 0},   {64, -5, 255, 0, 0},
      {192, INT32_MAX, INT32_MAX, 0, 126}, {128, INT32_MIN, 255, 0, 0}, {128, 4096, 255, 63, -63},
  };
  for (const auto& o : outside) {
    _MIX_CHANNEL g{};
    mix_ComputeGains(&g, o.pan, o.volume, o.master);
    EXPECT_EQ(g.left_gain, o.left) << o.volume << " " << o.master;
    EXPECT_EQ(g.right_gain, o.right) << o.volume << " " << o.master;
  }
  // 16 << 24 is 1.0 in 4.28, a sample at 22050 Hz. Pitch 65536 is also 1.0, so at half that rate
  // it gives 512, the same step as pitch 32768 at the full rate.
  EXPECT_EQ(mix_Step(0, 16u << 24), 1024);
  EXPECT_EQ(mix_Step(32768, 16u << 24), 512);
  EXPECT_EQ(mix_Step(65536, 8u << 24), 512);
}

TEST_F(Mixer, OneShotReadsSamplesTwoToTheLastAndEndsInTheFrameAfter) {
  std::vector<uint8_t> s = sndtest_Sample(sndtest_Ramp(6));
  uint32_t h = snd_PlaySample(sndtest_Samp(s), kLeft, 255, 0);
  ASSERT_NE(h, 0u);
  // A one-shot starts at index 1 and advances before it reads, so the first byte heard is index 2.
  // Index 6 is past the end, and that frame is already silent.
  EXPECT_EQ(reads(6), (std::vector<int32_t>{2, 3, 4, 5, 0, 0}));
  EXPECT_EQ(snd_ChannelActive(0), 0);
  // An ended one-shot is still found until its channel gets its next start.
  EXPECT_EQ(snd_FindVoice(h), h);
  std::vector<uint8_t> other = sndtest_Sample(sndtest_Ramp(4));
  reads(100);
  EXPECT_EQ(snd_FindVoice(h), h);
  ASSERT_NE(snd_PlaySampleOnChannel(0, sndtest_Samp(other), kLeft, 255, 0), 0u);
  EXPECT_EQ(snd_FindVoice(h), 0u);
}

TEST_F(Mixer, ShortSamplesEndInTheirFirstFrame) {
  // The first advance already goes past the end of such samples, so the loud byte 255 must never
  // reach the output.
  for (uint32_t length : {0u, 1u}) {
    std::vector<uint8_t> s = sndtest_Sample(std::vector<uint8_t>(length, 255));
    ASSERT_NE(snd_PlaySampleOnChannel(3, sndtest_Samp(s), kLeft, 255, 0), 0u);
    EXPECT_EQ(reads(2), (std::vector<int32_t>{0, 0})) << length;
    EXPECT_EQ(snd_ChannelActive(3), 0);
  }
}

TEST_F(Mixer, HalfPitchReadsEverySampleTwice) {
  std::vector<uint8_t> s = sndtest_Sample(sndtest_Ramp(5));
  ASSERT_NE(snd_PlaySample(sndtest_Samp(s), kLeft, 255, 32768), 0u);
  // From 1.0 in steps of 0.5 the positions are 1.5, 2.0, 2.5 and so on, so index 1 is heard once
  // and the later ones twice. Position 5.0 ends the sound.
  EXPECT_EQ(reads(8), (std::vector<int32_t>{1, 2, 2, 3, 3, 4, 4, 0}));
}

TEST_F(Mixer, LoopReadsSampleOneInTheFrameThePassEnded) {
  std::vector<uint8_t> s = sndtest_Sample(sndtest_Ramp(4));
  uint32_t h = snd_PlayLoopOnChannel(2, sndtest_Samp(s), kLeft, 255, 0);
  ASSERT_NE(h, 0u);
  // Playing silence, the channel starts the loop in the next frame.
  EXPECT_EQ(reads(8), (std::vector<int32_t>{1, 2, 3, 1, 2, 3, 1, 2}));
  EXPECT_EQ(snd_FindVoice(h), h);
  // Passes begin at index 1, which a one-byte sample does not have; the request is refused and the
  // running loop stays.
  EXPECT_EQ(snd_PlayLoopOnChannel(2, sndtest_Samp(sndtest_Sample({200})), kLeft, 255, 0), 0u);
  // A one-shot over the loop plays, then the loop resumes from its start.
  std::vector<uint8_t> shot = sndtest_Sample({128, 140, 150});
  ASSERT_NE(snd_PlaySampleOnChannel(2, sndtest_Samp(shot), kLeft, 255, 0), 0u);
  // The three-byte shot is heard for one frame, index 2 (150 - 128 = 22). The loop takes over in
  // the very frame the shot ends, leaving no gap.
  EXPECT_EQ(reads(5), (std::vector<int32_t>{22, 1, 2, 3, 1}));
  snd_StopLoopVoice(2);
  EXPECT_EQ(reads(4), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(snd_FindVoice(h), 0u);
}

TEST_F(Mixer, SumsSaturateAndTheLastFrameFeedsAQuarter) {
  std::vector<uint8_t> low = sndtest_Sample({0, 0, 0});
  for (int32_t ch = 0; ch < 4; ++ch) ASSERT_NE(snd_PlaySampleOnChannel(ch, sndtest_Samp(low), kLeft, 255, 0), 0u);
  std::vector<uint8_t> out = sndtest_Mix(3);
  // Four channels at 124 * -128 sum to -63488, which is held at -32767. The samples are then over
  // and only the feedback remains: -32767 >> 2 is -8192, then -2048.
  EXPECT_EQ(sndtest_Side(out.data(), 3, 0), (std::vector<int32_t>{-32767, -8192, -2048}));
  std::vector<uint8_t> high = sndtest_Sample({255, 255, 255});
  for (int32_t ch = 0; ch < 4; ++ch) ASSERT_NE(snd_PlaySampleOnChannel(ch, sndtest_Samp(high), kLeft, 255, 0), 0u);
  out = sndtest_Mix(2);
  EXPECT_EQ(sndtest_Side(out.data(), 2, 0), (std::vector<int32_t>{32767, 8191}));
  EXPECT_EQ(sndtest_Side(out.data(), 2, 1), (std::vector<int32_t>{0, 0}));
}

TEST_F(Mixer, PauseTakesRequestsOverWritesZerosAndResumesInPlace) {
  std::vector<uint8_t> s = sndtest_Sample(sndtest_Ramp(10));
  snd_PauseMixer(1);
  ASSERT_NE(snd_PlaySampleOnChannel(5, sndtest_Samp(s), kLeft, 255, 0), 0u);
  EXPECT_EQ(sndtest_Mix(4), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(snd_ChannelActive(5), 1);
  // Far more frames than the ten-byte sample has, so any advance during the pause would have ended
  // it.
  sndtest_Mix(50);
  snd_PauseMixer(0);
  EXPECT_EQ(reads(3), (std::vector<int32_t>{2, 3, 4}));
  snd_PauseMixer(1);
  sndtest_Mix(9);
  snd_PauseMixer(0);
  EXPECT_EQ(reads(2), (std::vector<int32_t>{5, 6}));
}

// These outlive a test, so a test must zero the count before relying on it.
std::atomic<int32_t> g_ended{0};
std::atomic<uint32_t> g_ended_value{0};
void count_end(uint32_t value, const void*) {
  g_ended++;
  g_ended_value = value;
}

TEST_F(Mixer, StopAfterStartDoesNotPreventItAndNeverReportsAnEnd) {
  snd_SetEndRoutine(count_end);
  g_ended = 0;
  std::vector<uint8_t> s = sndtest_Sample(sndtest_Ramp(8));
  uint32_t h = snd_PlaySampleTracked(sndtest_Samp(s), kLeft, 255, 0, 77);
  // The start is still pending, and a stop does not cancel it: the next mix takes the sound over
  // and plays it.
  snd_StopVoice(h);
  EXPECT_EQ(reads(2), (std::vector<int32_t>{2, 3}));
  snd_StopVoice(h);
  EXPECT_EQ(snd_FindVoice(h), h);  // still on its channel until the next mix
  EXPECT_EQ(reads(8), (std::vector<int32_t>(8, 0)));
  // A stopped voice loses its handle at the next mix, unlike a one-shot that ran out, whose handle
  // stays findable.
  EXPECT_EQ(snd_FindVoice(h), 0u);
  EXPECT_EQ(g_ended.load(), 0);
  // Played to its end, the same sound reports its value once.
  h = snd_PlaySampleTracked(sndtest_Samp(s), kLeft, 255, 0, 77);
  // Indices 2 to 7 take six frames and the end falls in the seventh, so eight frames include the
  // report.
  reads(8);
  EXPECT_EQ(g_ended.load(), 1);
  EXPECT_EQ(g_ended_value.load(), 77u);
}

TEST_F(Mixer, SetVoiceKeepsTheStartingPanAndTakesEffectAtTheNextCall) {
  std::vector<uint8_t> s = sndtest_Sample(std::vector<uint8_t>(40, 129));  // x = 1
  uint32_t h = snd_PlaySampleOnChannel(1, sndtest_Samp(s), kLeft, 255, 0);
  reads(1);
  // A volume of -1 keeps the current one. With x = 1 the output is the applied gain itself plus
  // the feedback.
  EXPECT_EQ(snd_SetVoice(h, 192, -1, SND_KEEP_PITCH), h);  // fully right
  std::vector<uint8_t> out = sndtest_Mix(1);
  EXPECT_EQ(sndtest_Side(out.data(), 1, 1)[0], 124);
  int32_t left_before = sndtest_Side(out.data(), 1, 0)[0];
  EXPECT_EQ(snd_SetVoice(h, -1, 128, SND_KEEP_PITCH), h);  // the pan it started with, at half volume
  out = sndtest_Mix(1);
  // Nothing new goes to the right any more; 31 is the quarter of the previous 124.
  EXPECT_EQ(sndtest_Side(out.data(), 1, 1)[0], 31);
  // Volume 128 makes the left gain 127 * 128 * 255 / 65536 = 63, applied as 62.
  EXPECT_EQ(sndtest_Side(out.data(), 1, 0)[0], 62 + (left_before >> 2));
  EXPECT_EQ(snd_SetVoice(h + 1000, 0, 0, 0), 0u);
  snd_SetMasterVolume(300);
  EXPECT_EQ(snd_MasterVolume.load(), 255);
}

TEST_F(Mixer, FreeChannelsAndTheQuieterSoundCutOff) {
  std::vector<uint8_t> s = sndtest_Sample(std::vector<uint8_t>(200, 129));
  snd_ReserveChannel(0, 1);
  for (int32_t i = 1; i < 16; ++i) ASSERT_NE(snd_PlaySample(sndtest_Samp(s), kLeft, 100, 0), 0u);
  // Being louder does not help yet: only a sound the mixer has already taken over can be cut off,
  // hence the one-frame mix that follows.
  EXPECT_EQ(snd_PlaySample(sndtest_Samp(s), kLeft, 200, 0), 0u);  // every free channel has a start pending
  reads(1);
  EXPECT_EQ(snd_CountSampleVoices(sndtest_Samp(s)), 15);
  EXPECT_EQ(snd_PlaySample(sndtest_Samp(s), kLeft, 100, 0), 0u);  // no quieter sound
  uint32_t loud = snd_PlaySample(sndtest_Samp(s), kLeft, 200, 0);
  EXPECT_NE(loud, 0u);
  // The pending start counts beside the fifteen records still playing, as the sound it replaces
  // stays until the next mix.
  EXPECT_EQ(snd_CountSampleVoices(sndtest_Samp(s)), 16);
  EXPECT_EQ(snd_ChannelActive(0), 0);
  EXPECT_EQ(snd_PlaySampleOnChannel(0, sndtest_Samp(s), kLeft, 100, 0) != 0, true);  // reserved is no bar here
  snd_StopAll();
  EXPECT_EQ(snd_CountSampleVoices(sndtest_Samp(s)), 0);
  EXPECT_NE(snd_PlaySample(sndtest_Samp(s), kLeft, 100, 0), 0u);  // reservations cleared
}

TEST_F(Mixer, SilencedMemoryIsNoLongerRead) {
  std::vector<uint8_t> s = sndtest_Sample(std::vector<uint8_t>(400, 200));
  ASSERT_NE(snd_PlayLoopOnChannel(4, sndtest_Samp(s), kLeft, 255, 0), 0u);
  ASSERT_NE(snd_PlaySampleOnChannel(5, sndtest_Samp(s), kLeft, 255, 0), 0u);
  reads(2);
  // Left pending on purpose, so that the silencing has to reach a waiting request as well as the
  // playing loop and one-shot.
  ASSERT_NE(snd_PlaySampleOnChannel(6, sndtest_Samp(s), kLeft, 255, 0), 0u);
  snd_SilenceMemory(s.data(), static_cast<uint32_t>(s.size()), 0);
  EXPECT_EQ(snd_CountSampleVoices(sndtest_Samp(s)), 0);
  EXPECT_EQ(reads(4), (std::vector<int32_t>(4, 0)));
}

TEST(EchoStage, DelayLinesAndTheAverage) {
  sndtest_Open();
  snd_SetEcho(1);
  int32_t left = 4096, right = 0;
  echo_Frame(&left, &right);
  EXPECT_EQ(left, 4096);
  EXPECT_EQ(right, 0);
  // Clearing the area here would lose the 4096 fed in above, and the delayed right value checked
  // below would be 0.
  snd_SetEcho(1);  // the level in force: the area is kept
  snd_SetEcho(4);  // no such level
  EXPECT_EQ(snd_EchoLevel(), 1);
  int32_t late_right = -1;
  // f counts the calls since the pulse: the right side must stay 0 until exactly 4096 frames
  // later, when a sixteenth of the left input arrives.
  for (int32_t f = 1; f <= 4096; ++f) {
    int32_t l = 0, r = 0;
    echo_Frame(&l, &r);
    if (f < 4096) {
      EXPECT_EQ(r, 0) << f;
    }
    late_right = r;
  }
  EXPECT_EQ(late_right, 4096 >> 4);
  snd_SetEcho(3);
  int32_t added = 0;
  // Both sides must get the same addition in every frame, but its size is checked only after 32
  // equal frames: (100 + 60) / 2 = 80.
  for (int32_t f = 0; f < 32; ++f) {
    int32_t a = 100, b = 60;
    echo_Frame(&a, &b);
    added = a - 100;
    EXPECT_EQ(b - 60, added);
  }
  EXPECT_EQ(added, 80);  // half of L + R
  snd_StopAll();
  EXPECT_EQ(snd_EchoLevel(), 0);
  snd_Shutdown();
}

}  // namespace
