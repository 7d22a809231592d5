// A level change in silence: the sound playing when the old level is left stops, and the wave
// blocks already queued with it are cleared by the new level's client half, on the hand-driven
// wave device.
#include <gtest/gtest.h>

#include <vector>

#include "flight/model/level_load.h"
#include "platform/plat_window.h"
#include "shell/app_hooks.h"
#include "sound/snd_mix.h"
#include "sound/snd_testkit.h"
#include "tools/demo_level_fixture.h"

namespace {

// Runs the wave device's done messages: each played block is mixed anew and queued again.
void refill_played_blocks() {
  PLAT_MSG msg;
  while (plat_PeekMessage(&msg, 0, 0, true))
    if (msg.message == MM_WOM_DONE) snd_OnWaveBufferDone();
}

bool silent(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes)
    if (b) return false;
  return true;
}

// Silence as the mixer's own output settles into it: each frame starts from a quarter of the last
// one, rounded toward minus infinity, so after a negative frame the samples stay at -1.
bool settled(const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int16_t sample = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
    if (sample != 0 && sample != -1) return false;
  }
  return true;
}

class LevelSound : public DemoLevelFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoLevelFixture::SetUp());
    // No pump: the second a level waits when it is left passes at once on the hand-driven clock,
    // whatever an earlier test of the process installed.
    kept_pump_ = app_Hooks.pump_frame;
    app_Hooks.pump_frame = nullptr;
    sndtest_Open(2);
    ASSERT_TRUE(snd_SoundOn.load());
    snd_SetEcho(0);
  }
  void TearDown() override {
    refill_played_blocks();
    snd_Shutdown();
    app_Hooks.pump_frame = kept_pump_;
    DemoLevelFixture::TearDown();
  }
  decltype(app_Hooks.pump_frame) kept_pump_ = nullptr;
};

TEST_F(LevelSound, TheSoundPlayingWhenALevelIsLeftStopsAndTheNextLevelStartsSilent) {
  std::vector<uint8_t> tone = sndtest_Sample(std::vector<uint8_t>(200, 200));
  ASSERT_NE(snd_PlayLoopOnChannel(0, sndtest_Samp(tone), 64, 255, 0), 0u);
  // The three blocks queued at opening play their silence and are mixed again with the tone;
  // the next one played is heard.
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(plat_AudioHandFinishBlock());
    refill_played_blocks();
  }
  ASSERT_EQ(plat_AudioHandQueued(), 3);
  std::vector<uint8_t> heard(8820);
  ASSERT_EQ(plat_AudioHandPlayed(heard.data(), 8820), 8820u);
  EXPECT_FALSE(silent(heard));

  // Leaving the level stops every sound: once the mixer's echo of the last frames has died
  // away (a quarter of each frame feeds the next), it answers silence, whatever ran before.
  level_WaitSecond();
  std::vector<uint8_t> mixed = sndtest_Mix(441);
  EXPECT_TRUE(settled(std::vector<uint8_t>(mixed.begin() + 16 * 4, mixed.end())));

  // The three blocks still queued hold the tone; the new level's client half clears them.
  load_both_halves();
  uint64_t before = plat_AudioHandPlayedTotal();
  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(plat_AudioHandFinishBlock());
  const uint32_t played = static_cast<uint32_t>(plat_AudioHandPlayedTotal() - before);
  ASSERT_GE(played, 3u * 8820);  // the level's loading may have set a longer refill
  std::vector<uint8_t> after(played);
  ASSERT_EQ(plat_AudioHandPlayed(after.data(), played), played);
  EXPECT_TRUE(silent(after));
  release_level();
}

}  // namespace
