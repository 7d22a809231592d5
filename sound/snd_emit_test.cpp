// 3-D sound emitters with the tests' own routines: the table, the distance estimate and range,
// the choice of the emitters that get voices, sample changes, Doppler pitch and the pan heard.
#include "sound/snd_emit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sound/snd_testkit.h"

namespace {

// The factor answer_Volume gives whatever the distance, so loudness differs between emitters only
// by their own volume. SetUp puts it back to 255 after a test has changed it.
int32_t g_volume_answer = 255;
int32_t answer_Volume(int32_t, const _EMITTER*) { return g_volume_answer; }
// Left (64) for emitters to the listener's left (negative x), right (192) otherwise.
int32_t side_Pan(int32_t dx, int32_t, int32_t, int32_t) { return dx < 0 ? 64 : 192; }

class Emitters : public ::testing::Test {
 protected:
  void SetUp() override {
    sndtest_Open(0);
    g_volume_answer = 255;
    snd_InitEmitters(6, 2, answer_Volume, side_Pan, nullptr);
    loop_a_ = sndtest_Sample(std::vector<uint8_t>(64, 128 + 100));  // heard as positive values
    loop_b_ = sndtest_Sample(std::vector<uint8_t>(32, 128 - 100));  // heard as negative values
  }
  void TearDown() override { snd_Shutdown(); }
  // A new emitter has no sample and is never heard, so snd_SetEmitter must follow the add. Flags 0
  // keep it still and without Doppler.
  uint32_t add(int32_t x, int32_t y, int32_t z, int32_t range, uint8_t volume, const std::vector<uint8_t>& loop) {
    int32_t p[3] = {x, y, z}, v[3] = {0, 0, 0};
    uint32_t h = snd_AddEmitter(0, 0, range, p, v);
    snd_SetEmitter(h, sndtest_Samp(loop), 65536, volume, 255, p, v);
    return h;
  }
  // Voices are assigned on every fourth update, so four calls include one assignment wherever the
  // count stood before.
  void pass() {
    for (int i = 0; i < 4; ++i) snd_UpdateEmitters(origin_, zero_);
    sndtest_Mix(4);
  }
  // The zero velocity is passed in place of null, which would take the listener's own move
  // instead.
  int32_t origin_[3] = {0, 0, 0}, zero_[3] = {0, 0, 0};
  std::vector<uint8_t> loop_a_, loop_b_;
};

TEST_F(Emitters, TableFillsAtOneThousandAndTwentyFourAndRemovalFillsTheGap) {
  int32_t p[3] = {0, 0, 0};
  EXPECT_EQ(snd_AddEmitter(0, 0, 10, p, p), 2u);
  // Starts at 1 because one emitter is already in the table: 1 + 1023 fills it.
  for (uint32_t i = 1; i < SND_MAX_EMITTERS; ++i) ASSERT_NE(snd_AddEmitter(i, 0, 10, p, p), 0u);
  EXPECT_EQ(snd_AddEmitter(0, 0, 10, p, p), 0u);
  uint32_t last = snd_EmitterAt(1023)->handle;
  EXPECT_EQ(snd_RemoveEmitter(3), 3u);
  EXPECT_EQ(snd_EmitterCount(), 1023);
  // The last emitter now fills index 1, yet handle 3 stays unknown: handles, not table positions,
  // identify emitters.
  EXPECT_EQ(snd_EmitterAt(1)->handle, last);
  EXPECT_EQ(snd_RemoveEmitter(3), 0u);
  EXPECT_EQ(snd_SetEmitterMotion(3, p, p), 0u);
}

TEST_F(Emitters, OctagonalDistanceAndRange) {
  // The listener's offsets (3, 4, 12): 12 + (5 x 7) >> 4 = 14, at its range.
  uint32_t heard = add(-3, -4, -12, 14, 255, loop_a_);
  // Same place, but a range one short of the distance 14, which shows that the limit itself still
  // counts as heard.
  uint32_t beyond = add(-3, -4, -12, 13, 255, loop_a_);
  pass();
  EXPECT_EQ(snd_EmitterAt(0)->distance, 14);
  EXPECT_EQ(snd_VoiceSlot(1), heard);
  EXPECT_EQ(snd_VoiceSlot(0), 0u);
  (void)beyond;
  // A routine answering 256 counts as 255.
  g_volume_answer = 256;
  pass();
  // 65025 >> 8 is 254; an uncapped 256 would give 255.
  EXPECT_EQ(snd_EmitterAt(0)->current_volume, 255 * 255 >> 8);
}

TEST_F(Emitters, VoicesGoByTableOrderForTwoAndByLoudnessForMore) {
  // A single voice makes the emitters compete for it.
  snd_InitEmitters(6, 1, answer_Volume, side_Pan, nullptr);
  uint32_t quiet = add(0, 0, 0, 100, 40, loop_a_);
  uint32_t loud = add(0, 0, 0, 100, 200, loop_a_);
  pass();
  // With two candidates loudness is not compared: volume 40 comes first in the table and wins over
  // 200.
  EXPECT_EQ(snd_VoiceSlot(0), quiet);
  snd_RemoveEmitter(quiet);
  snd_RemoveEmitter(loud);
  pass();
  EXPECT_EQ(snd_VoiceSlot(0), 0u);
  add(0, 0, 0, 100, 40, loop_a_);
  // The loudest sits between two quieter ones, so neither the first nor the last table place could
  // explain its win.
  uint32_t loudest = add(0, 0, 0, 100, 250, loop_a_);
  add(0, 0, 0, 100, 100, loop_a_);
  pass();
  EXPECT_EQ(snd_VoiceSlot(0), loudest);
}

TEST_F(Emitters, ANewSampleRestartsTheVoiceAtTheNextPass) {
  uint32_t h = add(0, 0, 0, 100, 200, loop_a_);
  pass();
  ASSERT_EQ(snd_VoiceSlot(1), h);
  std::vector<uint8_t> out = sndtest_Mix(64);
  // At x = 0 side_Pan answers 192, so the sound is looked for on the right, side 1.
  EXPECT_GT(sndtest_Side(out.data(), 64, 1)[63], 0);
  snd_SetEmitter(h, sndtest_Samp(loop_b_), 65536, 200, 255, origin_, zero_);
  EXPECT_EQ(snd_VoiceSlot(1), 0xFFFFFFFFu);
  pass();
  EXPECT_EQ(snd_VoiceSlot(1), h);  // stopped and given again in the same pass
  out = sndtest_Mix(64);
  EXPECT_LT(sndtest_Side(out.data(), 64, 1)[63], 0);
}

TEST_F(Emitters, ARecedingDopplerEmitterKeepsAQuarterOfItsRate) {
  // 64 steps of 0x1000000 add 2^30 to z, which neither wraps nor leaves the range 0x7FFFFFFF.
  int32_t p[3] = {0, 0, 1000}, v[3] = {0, 0, 0x1000000};
  uint32_t h = snd_AddEmitter(0, 5, 0x7FFFFFFF, p, v);
  snd_SetEmitter(h, sndtest_Samp(loop_a_), 65536, 255, 255, p, v);
  for (int i = 0; i < 64; ++i) snd_UpdateEmitters(origin_, zero_);
  // A quarter of the rate 65536 is 16384.
  EXPECT_GE(snd_EmitterAt(0)->current_pitch, 16384);
  EXPECT_LT(snd_EmitterAt(0)->current_pitch, 16400);
  // Approaching raises the pitch above the rate.
  int32_t toward[3] = {0, 0, -100};
  // This also brings the emitter back to z = 1000; four steps of -100 leave it at 600, still
  // approaching.
  snd_SetEmitter(h, sndtest_Samp(loop_a_), 65536, 255, 255, p, toward);
  for (int i = 0; i < 4; ++i) snd_UpdateEmitters(origin_, zero_);
  EXPECT_GT(snd_EmitterAt(0)->current_pitch, 65536);
}

TEST_F(Emitters, APassingEmitterMovesFromTheLeftChannelToTheRight) {
  std::vector<uint8_t> loop = sndtest_Sample(sndtest_Ramp(100));
  int32_t p[3] = {-4000, 0, 500}, v[3] = {200, 0, 0};
  uint32_t h = snd_AddEmitter(0, 1, 100000, p, v);
  snd_SetEmitter(h, sndtest_Samp(loop), 65536, 255, 255, p, v);
  double left[2] = {0, 0}, right[2] = {0, 0};
  for (int update = 0; update < 40; ++update) {
    snd_UpdateEmitters(origin_, zero_);
    std::vector<uint8_t> out = sndtest_Mix(256);
    // x reaches -4000 + 20 x 200 = 0 after twenty updates, where side_Pan turns from 64 to 192.
    int half = update < 20 ? 0 : 1;
    // Magnitudes are summed because samples of opposite sign would cancel.
    for (int32_t s : sndtest_Side(out.data(), 256, 0)) left[half] += std::abs(s);
    for (int32_t s : sndtest_Side(out.data(), 256, 1)) right[half] += std::abs(s);
  }
  EXPECT_GT(left[0], 2 * right[0]);
  EXPECT_GT(right[1], 2 * left[1]);
}

}  // namespace
