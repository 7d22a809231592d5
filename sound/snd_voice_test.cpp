// The voice-file player on the hand-driven device: the language variant, one speech at a time,
// the end of a speech with its message number, and the refusals that leave a speech playing.
#include "sound/snd_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/file.h"
#include "shell/settings.h"
#include "sound/snd_testkit.h"
#include "tools/wav_writer.h"

namespace {

std::vector<uint32_t> g_ended;
void record_end(uint32_t value, const void*) { g_ended.push_back(value); }

// A folder of voice files (8-bit, 22050 Hz, frames long), the player ready, sound on or off.
class Speech : public ::testing::Test {
 protected:
  void SetUp() override { start(0); }
  void TearDown() override {
    app_VoiceShutdown();
    snd_Shutdown();
  }
  void start(uint32_t hand_flags) {
    sndtest_Open(0, hand_flags);
    snd_SetEndRoutine(record_end);
    g_ended.clear();
    file_ResetState();
    settings_Current.dialogue_on = 0;
    settings_Current.voice_volume = 255;
    app_VoiceShutdown();
    app_VoiceInit();
  }
  void write(const char* name, uint32_t frames = 400) {
    std::string error;
    testkit_WriteFile(name, {});  // makes its folder
    ASSERT_TRUE(wavw_Write(name, wavw_Tone(22050, 8, frames, 700.0, 100), &error)) << error;
  }
  // Mixes frames of output.
  void mix(uint32_t frames) { sndtest_Mix(frames); }
  TestFolder folder_;
};

TEST_F(Speech, TheLanguageChoicePicksTheFileByItsFourthLetter) {
  for (const char* n :
       {"MSGE01.WAV", "MSGR01.WAV", "msge2.wav", "msgr2.wav", "MSGX01.WAV", "ABE.WAV", "ABR.WAV", "ABER"})
    write(n);
  const struct {
    int32_t choice;
    const char* asked;
    const char* played;
  } cases[] = {
      {1, "MSGE01.WAV", "MSGR01.WAV"},
      {0, "MSGR01.WAV", "MSGE01.WAV"},
      {1, "msge2.wav", "msgR2.wav"},
      {0, "msgr2.wav", "msgE2.wav"},
      {1, "MSGX01.WAV", "MSGX01.WAV"},
      {1, "ABE.WAV", "ABE.WAV"},
      {0, "ABER", "ABER"},
      {1, "ABER", "ABER"},
  };
  for (const auto& c : cases) {
    settings_Current.dialogue_on = c.choice;
    EXPECT_EQ(app_VoicePlay(c.asked, 7), 0) << c.asked;
    EXPECT_STREQ(app_VoiceFileName(), c.played) << c.asked;
    EXPECT_NE(app_VoiceHandle(), 0u) << c.asked;
  }
  // Four characters or fewer stay as they are, whatever the fourth is.
  settings_Current.dialogue_on = 1;
  write("abe");
  EXPECT_EQ(app_VoicePlay("abe", 1), 0);
  EXPECT_STREQ(app_VoiceFileName(), "abe");
}

TEST_F(Speech, OneSpeechAtATimeAndOnlyAnEndedOneReportsItsNumber) {
  write("MSGE01.WAV", 300);
  write("MSGE02.WAV", 200);
  ASSERT_EQ(app_VoicePlay("MSGE01.WAV", 11), 0);
  uint32_t first = app_VoiceHandle();
  mix(100);
  ASSERT_EQ(app_VoicePlay("MSGE02.WAV", 12), 0);
  EXPECT_NE(app_VoiceHandle(), first);
  mix(1000);
  // The first was cut off: only the second's end came, its number with the top bit set.
  EXPECT_EQ(g_ended, (std::vector<uint32_t>{0x8000000Cu}));
  EXPECT_EQ(snd_CountSampleVoices(nullptr), 0);
  // The largest number gives the value every end routine of the game ignores.
  g_ended.clear();
  ASSERT_EQ(app_VoicePlay("MSGE01.WAV", 0x7FFFFFFF), 0);
  mix(1000);
  EXPECT_EQ(g_ended, (std::vector<uint32_t>{0xFFFFFFFFu}));
  // A stop cuts the speech off without an end.
  g_ended.clear();
  ASSERT_EQ(app_VoicePlay("MSGE02.WAV", 3), 0);
  mix(50);
  app_VoiceStop();
  EXPECT_EQ(app_VoiceHandle(), 0u);
  mix(1000);
  EXPECT_TRUE(g_ended.empty());
}

TEST_F(Speech, RefusedNamesAndFilesLeaveTheSpeechPlaying) {
  write("MSGE01.WAV", 2000);
  testkit_WriteText("MSGE09.WAV", "not a sound");
  // Files that are there under names the player refuses.
  write("sub/MSGE01.WAV");
  write("A_VERY_LONG_NAME.WAV");
  ASSERT_EQ(app_VoicePlay("MSGE01.WAV", 1), 0);
  uint32_t handle = app_VoiceHandle();
  for (const char* bad : {"", "MISSING.WAV", "MSGE09.WAV", "sub/../MSGE01.WAV", "sub/MSGE01.WAV", "sub\\MSGE01.WAV",
                          "C:MSGE01.WAV", "A_VERY_LONG_NAME.WAV"}) {
    EXPECT_EQ(app_VoicePlay(bad, 2), -1) << bad;
    EXPECT_EQ(app_VoiceHandle(), handle) << bad;
    EXPECT_EQ(snd_FindVoice(handle), handle) << bad;
  }
  EXPECT_EQ(app_VoicePlay(nullptr, 2), -1);
  mix(3000);
  EXPECT_EQ(g_ended, (std::vector<uint32_t>{0x80000001u}));
  // After the shutdown nothing plays until the next init.
  app_VoiceShutdown();
  EXPECT_EQ(app_VoicePlay("MSGE01.WAV", 1), -1);
  app_VoiceInit();
  EXPECT_EQ(app_VoicePlay("MSGE01.WAV", 1), 0);
}

TEST_F(Speech, TheSpeechVolumeSettingSetsItsLoudness) {
  write("MSGE01.WAV", 2000);
  auto peak = [&](int32_t volume) {
    settings_Current.voice_volume = volume;
    EXPECT_EQ(app_VoicePlay("MSGE01.WAV", 1), 0);
    std::vector<uint8_t> out = sndtest_Mix(1000);
    int32_t top = 0;
    // Past the first frames, where what played before dies away.
    std::vector<int32_t> left = sndtest_Side(out.data(), 1000, 0);
    for (size_t i = 100; i < left.size(); ++i) top = std::max(top, std::abs(left[i]));
    return top;
  };
  int32_t loud = peak(255), half = peak(128), none = peak(0);
  EXPECT_GT(loud, 0);
  EXPECT_LT(half, loud * 3 / 4);
  EXPECT_GT(half, loud / 4);
  EXPECT_LE(none, 1);  // the output filter's last step of what played before
}

TEST_F(Speech, WithSoundOffTheFileIsHeldButNothingPlays) {
  write("MSGE01.WAV");
  start(PLAT_HAND_NO_CREATE | PLAT_HAND_NO_WAVE);
  ASSERT_EQ(snd_SoundOn.load(), 0);
  EXPECT_EQ(app_VoicePlay("MSGE01.WAV", 4), 0);
  EXPECT_STREQ(app_VoiceFileName(), "MSGE01.WAV");
  EXPECT_EQ(app_VoiceHandle(), 0u);
  mix(1000);
  EXPECT_TRUE(g_ended.empty());
  EXPECT_EQ(app_VoicePlay("MISSING.WAV", 4), -1);
  EXPECT_STREQ(app_VoiceFileName(), "MSGE01.WAV");
}

}  // namespace
