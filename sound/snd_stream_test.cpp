// The stream ring: how many buffers wait, their gains, frames played back to back, and resets.
#include "sound/snd_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/snd_testkit.h"

namespace {

class StreamRing : public ::testing::Test {
 protected:
  void SetUp() override {
    sndtest_Open();
    ASSERT_EQ(snd_SoundOn.load(), 1);
  }
  void TearDown() override { snd_Shutdown(); }
  // Frames until the stream voice's silent stretch ends: the next frame reads the ring.
  // Answers the last frame's left and right values.
  std::pair<int32_t, int32_t> to_pick_up() {
    snd_ResetStream();
    std::vector<uint8_t> out = sndtest_Mix(255);
    return {sndtest_Side(out.data() + 254 * 4, 1, 0)[0], sndtest_Side(out.data() + 254 * 4, 1, 1)[0]};
  }
};

TEST_F(StreamRing, FourteenWaitAtMost) {
  std::vector<uint8_t> b(64, 128);
  for (int32_t i = 0; i < 13; ++i) ASSERT_EQ(snd_QueueStreamBuffer(b.data(), 64), 1) << i;
  EXPECT_EQ(snd_QueueStreamBuffer(b.data(), 64, 1, 1), 1);
  EXPECT_EQ(snd_StreamQueued(), 14);
  EXPECT_EQ(snd_QueueStreamBuffer(b.data(), 64), 0);
  EXPECT_EQ(snd_StreamQueued(), 14);
  snd_ResetStream();
  EXPECT_EQ(snd_StreamQueued(), 0);
  for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(snd_QueueStreamBuffer(b.data(), 64), 1);
  sndtest_Mix(256);  // the silent stretch ends and the first buffer comes in
  EXPECT_EQ(snd_StreamQueued(), 2);
  // Taking buffers frees their slots one by one, and the count never passes fourteen.
  for (int32_t round = 0; round < 40; ++round) {
    snd_QueueStreamBuffer(b.data(), 64);
    ASSERT_LE(snd_StreamQueued(), 14);
    sndtest_Mix(32);
  }
}

TEST_F(StreamRing, GainsFollowTheMusicVolumeAndTheShifts) {
  struct Case {
    int32_t music;
    uint32_t left_shift, right_shift;
    int32_t left, right;
  } cases[] = {{255, 0, 0, 127, 127}, {255, 1, 2, 63, 31}, {100, 0, 3, 50, 6}, {255, 40, 8, 0, 0}};
  for (const Case& c : cases) {
    snd_SetMusicVolume(c.music);
    auto last = to_pick_up();
    std::vector<uint8_t> frames(8, 129);  // left and right values 1
    ASSERT_EQ(snd_QueueStreamBuffer(frames.data(), 8, c.left_shift, c.right_shift), 1);
    std::vector<uint8_t> out = sndtest_Mix(1);
    EXPECT_EQ(sndtest_Side(out.data(), 1, 0)[0] - (last.first >> 2), c.left) << c.music << " " << c.left_shift;
    EXPECT_EQ(sndtest_Side(out.data(), 1, 1)[0] - (last.second >> 2), c.right) << c.music << " " << c.right_shift;
  }
  // A change of music volume reaches buffers already queued.
  snd_SetMusicVolume(255);
  auto last = to_pick_up();
  std::vector<uint8_t> frames(8, 129);
  ASSERT_EQ(snd_QueueStreamBuffer(frames.data(), 8), 1);
  snd_SetMusicVolume(64);
  std::vector<uint8_t> out = sndtest_Mix(1);
  EXPECT_EQ(sndtest_Side(out.data(), 1, 0)[0] - (last.first >> 2), 32);
  snd_SetMusicVolume(255);
}

TEST_F(StreamRing, BuffersPlayBackToBackFrameByFrame) {
  auto last = to_pick_up();
  // Buffer A: left values 1..n; buffer B: left values 100..; odd length C plays whole frames.
  const uint32_t n = 50;
  std::vector<uint8_t> a(2 * n), b(2 * 3), c(2 * 2 + 1, 200);
  for (uint32_t i = 0; i < n; ++i) {
    a[2 * i] = static_cast<uint8_t>(129 + i);
    a[2 * i + 1] = 128;
  }
  for (uint32_t i = 0; i < 3; ++i) {
    b[2 * i] = static_cast<uint8_t>(228 + i);
    b[2 * i + 1] = 128;
  }
  ASSERT_EQ(snd_QueueStreamBuffer(a.data(), 2 * n), 1);
  ASSERT_EQ(snd_QueueStreamBuffer(b.data(), 6), 1);
  ASSERT_EQ(snd_QueueStreamBuffer(c.data(), 5), 1);
  ASSERT_EQ(snd_QueueStreamBuffer(c.data(), 1), 1);  // no whole frame: nothing queued
  EXPECT_EQ(snd_StreamQueued(), 3);
  std::vector<uint8_t> out = sndtest_Mix(n + 3 + 2 + 1);
  std::vector<int32_t> reads = sndtest_Reads(sndtest_Side(out.data(), n + 6, 0), 127, last.first);
  std::vector<int32_t> expected;
  for (uint32_t i = 0; i < n; ++i) expected.push_back(static_cast<int32_t>(1 + i));
  for (int32_t v : {100, 101, 102, 72, 72, 0}) expected.push_back(v);
  EXPECT_EQ(reads, expected);
}

TEST_F(StreamRing, AfterAResetANewBufferStartsWithin256Frames) {
  std::vector<uint8_t> loud(4000, 255);
  ASSERT_EQ(snd_QueueStreamBuffer(loud.data(), 4000), 1);
  std::vector<uint8_t> before = sndtest_Mix(300);
  snd_ResetStream();
  std::vector<uint8_t> mark(40, 129);
  ASSERT_EQ(snd_QueueStreamBuffer(mark.data(), 40), 1);
  std::vector<uint8_t> out = sndtest_Mix(256);
  std::vector<int32_t> reads =
      sndtest_Reads(sndtest_Side(out.data(), 256, 0), 127, sndtest_Side(before.data() + 299 * 4, 1, 0)[0]);
  EXPECT_EQ(std::vector<int32_t>(reads.begin(), reads.begin() + 255), std::vector<int32_t>(255, 0));
  EXPECT_EQ(reads[255], 1);
  EXPECT_EQ(snd_StreamQueued(), 0);
}

}  // namespace
